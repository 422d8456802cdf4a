#include <QtTest>

class Tstbazomir : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstbazomir)
#include "tst_bazomir.moc"
