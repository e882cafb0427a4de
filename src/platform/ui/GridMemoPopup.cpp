/*
 * Shows a cell's full text in a reusable read-only popup. open replaces the text, sizes the frame
 * from fixed limits and the editor's font, and uses the filter popup's placement helper; Esc only
 * hides the frame, so the editor stays for the next call.
 */
#include "platform/ui/GridMemoPopup.h"

#include "platform/ui/GridFilterPopup.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace ui {

namespace {
constexpr int MinimumWidth = 320;
constexpr int MaximumWidth = 640;
constexpr int VisibleLines = 10;
} // namespace

GridMemoPopup::GridMemoPopup(QWidget *parent) : QFrame(parent, Qt::Popup), m_editor(new QPlainTextEdit(this))
{
    frameDropDown(this, QStringLiteral("memoPopup"), m_editor, QStringLiteral("memoText"));
    m_editor->setReadOnly(true);
    m_editor->setTabChangesFocus(true);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Read-only and grey, as every locked input of the forms.
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_editor->setPalette(palette);
}

QString GridMemoPopup::text() const
{
    return m_editor->toPlainText();
}

void GridMemoPopup::open(const QString &text, const QPoint &anchor, int minimumWidth)
{
    m_editor->setPlainText(text);
    // A cell 200 wide gets 320, one 900 wide gets 640.
    const int width = std::clamp(minimumWidth, MinimumWidth, MaximumWidth);
    // Ten lines high whatever the text's length; longer text scrolls.
    const int height = VisibleLines * m_editor->fontMetrics().lineSpacing() + 12;
    setGeometry(dropDownGeometry(anchor, QSize(width, height)));
    show();
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::Start);
}

void GridMemoPopup::keyPressEvent(QKeyEvent *event)
{
    // Esc arrives here after the focused editor has left it unhandled.
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ui
