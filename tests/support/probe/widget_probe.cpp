// A test class that makes a widget, built on the main of the display-free test programs, for
// the test that shows such a program cannot open a window.

#include "TestRegistry.h"

#include <QTest>
#include <QWidget>

class WidgetProbe : public QObject {
    Q_OBJECT
private slots:
    void makesAWidget()
    {
        QWidget widget;
        widget.show();
    }
};

PLANOR_GUILESS_TEST_CLASS(WidgetProbe)

#include "widget_probe.moc"
