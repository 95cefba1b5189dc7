#pragma once
// A colour field: a combo box whose one item is painted in the colour it holds (the item
// shrunk by 2 pixels filled with the colour, a focus frame when it has the focus, a black
// frame round it). SetColor puts a new colour in front and keeps one item.
#include "platform/Types.h"

#include <QComboBox>

#include <vector>

class CColorComboEx : public QComboBox {
    Q_OBJECT
public:
    explicit CColorComboEx(QWidget* parent = nullptr);

    // The colours, one per item; red (0x0000FF) after construction.
    std::vector<COLORREF> Colors;

    void SetColor(COLORREF colour);
    COLORREF CurrentColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
