#pragma once

// Inside the export writers (eksport.cpp, xls.cpp, cfb.cpp): what more than
// one of them needs. Only those files include this.

#include "platform/report/eksport.h"

#include <QByteArray>

#include <cstring>

namespace platform::report {

// Whether a cell holds a number (an amount or a plain number).
bool liczbowa(const Komorka &k);

// Little-endian bytes, as the binary formats store their numbers.
class Bajty {
public:
    QByteArray b;
    void u8(int v) { b += char(v & 0xFF); }
    void u16(int v) { u8(v); u8(v >> 8); }
    void u32(quint32 v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void bajty(const QByteArray &x) { b += x; }
};

} // namespace platform::report
