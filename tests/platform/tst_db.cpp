#include <QtTest>

class Tstdb : public QObject {
    Q_OBJECT
};

QTEST_GUILESS_MAIN(Tstdb)
#include "tst_db.moc"
