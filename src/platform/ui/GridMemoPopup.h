#pragma once

#include <QFrame>

class QPlainTextEdit;

namespace ui {

// The whole text of a popup-memo cell, read-only, under the cell. Esc or a click outside closes it.
class GridMemoPopup : public QFrame
{
    Q_OBJECT
public:
    explicit GridMemoPopup(QWidget *parent);

    // Shows `text` below `anchor` (global coordinates of the cell's bottom left).
    void open(const QString &text, const QPoint &anchor, int minimumWidth);
    QPlainTextEdit *editor() const { return m_editor; }
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit *m_editor;
};

} // namespace ui
