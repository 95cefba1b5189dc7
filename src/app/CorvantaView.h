#pragma once
// The view of the default document template. None of the program's windows uses it: it
// keeps no data and draws nothing.
#include <QWidget>

class CCorvantaView : public QWidget {
    Q_OBJECT
public:
    explicit CCorvantaView(QWidget* parent = nullptr);
};
