// The target that builds the tests' shared precompiled header.
int main()
{
    return 0;
}
