#include <QtTest>

class Tstmaintenance : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstmaintenance)
#include "tst_maintenance.moc"
