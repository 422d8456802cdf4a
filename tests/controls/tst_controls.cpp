#include <QtTest>
class TstControls : public QObject { Q_OBJECT };
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
