#include <QtTest>

class Tstvalues : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstvalues)
#include "tst_values.moc"
