#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace ui {

// A date typed as dd/MM/yyyy digits, with a calendar at its button (or Alt+Down). Digits go in
// wherever the cursor stands, also over a selection (a click, Ctrl+A), with no section to choose
// first; a day that does not exist (31/02) stays as typed for the form to refuse, and date() is then
// invalid: nothing is corrected behind the user's back.
class DateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const; // invalid when the text is no date
    void setDate(const QDate &date);
    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void dateChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showCalendar();

    QLineEdit *m_edit;
    QToolButton *m_button;
    QCalendarWidget *m_calendar = nullptr; // a popup, made when first asked for
};

} // namespace ui
