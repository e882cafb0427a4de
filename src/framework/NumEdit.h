#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

// Rules of the numeric edit that need no widget: reading and writing the number, and the key filter.
// The widget and the fuzzer share them, so what the fuzzer proves holds for the widget.
namespace numedit {

// Reads the number from the text: every ASCII digit and the first decimal separator count, any other
// character (thousands separators, a second separator, letters) is skipped; a leading "-" negates it when
// anything was read. A text without digits reads 0. Too many digits for a double read as the largest
// finite double, so the result is always finite.
double parseValue(const QString &text, QChar decimalSeparator);

// The value in fixed notation with `decimals` places and no thousands separators ("-1234567,50").
QString fixedText(double value, int decimals, QChar decimalSeparator);

// The same with the integer digits grouped by thousands ("-1.234.567,50").
QString groupedText(double value, int decimals, QChar decimalSeparator, QChar groupSeparator);

// The characters the filter knows besides digits, "-", "," and ".".
inline constexpr QChar Backspace = QChar(0x08);
inline constexpr QChar CtrlC = QChar(0x03);
inline constexpr QChar CtrlV = QChar(0x16);
inline constexpr QChar CtrlX = QChar(0x18);

// The key filter, one typed character at a time.
struct KeyFilter
{
    // The edit as the filter sees it. The caret may be at either end of the selection; the filter works
    // from the start of the selection, as the edit's own insertion does.
    struct State
    {
        QString text;
        int caret = 0;
        int selectionStart = 0;
        int selectionLength = 0; // 0: nothing selected

        int position() const { return selectionLength > 0 ? selectionStart : caret; }
        bool operator==(const State &) const = default;
    };

    enum class Outcome {
        Passed,    // `key` goes on to the edit, which types it into `state`
        Discarded, // the filter handled it (sign toggle, jump behind the separator)
        Refused,   // beep; `state` is the state before the key
    };

    struct Result
    {
        State state;
        Outcome outcome = Outcome::Passed;
        QChar key; // the character as passed on ("," and "." become the decimal separator)
    };

    // Steps of the filter before the edit sees the key: which character passes and what the text looks
    // like just before the edit types it (the sign toggled, decimals cut or pushed out).
    static Result filter(State state, int decimals, QChar decimalSeparator, QChar key);

    // filter() followed by what the edit itself does with a passed key: type it over the selection,
    // backspace, cut (Ctrl+X), paste `clipboard` (Ctrl+V) or copy (Ctrl+C, no change).
    static Result press(const State &state, int decimals, QChar decimalSeparator, QChar key,
                        const QString &clipboard = {});
};

} // namespace numedit

// One-line edit for a decimal number. While focused it shows the number plainly and lets only a
// well-formed number be typed; without focus it paints the number formatted and aligned; leaving it
// checks the optional range and refuses to let the focus go when the number is outside.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(TextAlignment Alignment READ textAlignment WRITE setTextAlignment)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)

public:
    enum class TextAlignment { Left, Right, Center };
    Q_ENUM(TextAlignment)

    using OutOfRangeHandler = std::function<void(TNumEdit *)>;

    explicit TNumEdit(QWidget *parent = nullptr);

    // The text read as a number; a text equal to the control's name (a layout placeholder) reads 0.
    double value() const;
    // Writes the value in fixed notation with Decimals places; selects all when focused.
    void setValue(double value);

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);

    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Both 0: no range.
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    // Called instead of the beep when the range check refuses the exit. Like every handler of the
    // library it must not let an exception escape: connect it through the application's wrapper.
    void setOnOutOfRange(OutOfRangeHandler handler) { m_onOutOfRange = std::move(handler); }
    const OutOfRangeHandler &onOutOfRange() const { return m_onOutOfRange; }

    // What the control paints while it does not have the focus.
    QString formattedText() const;

    // The user's separators, read each time so that a change of the formatting settings applies at once.
    static QChar decimalSeparator();
    static QChar groupSeparator();

signals:
    void valueChanged(double value);
    // The focus really left the control (the range check passed). Bind exit handlers here, not to the
    // focus-out event, which also arrives for a leave that the range check refuses.
    void exited();
    // The range check refused the exit (also emitted when an OnOutOfRange handler is set).
    void outOfRange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // The refusal sound; virtual so that tests can count refusals.
    virtual void beep();

private:
    numedit::KeyFilter::State editState() const;
    void applyState(const numedit::KeyFilter::State &state);
    bool inRange(double value) const;
    void refuseExit();

    int m_decimals = 2;
    TextAlignment m_alignment = TextAlignment::Right;
    bool m_showSeparator = true;
    double m_minValue = 0;
    double m_maxValue = 0;
    OutOfRangeHandler m_onOutOfRange;

    // Set between a real entry and a real exit. The focus also goes away for a context menu or another
    // window; the control is still being edited then and neither checks the range nor paints formatted.
    bool m_editing = false;
    // Entered by a mouse click: the press that follows selects the whole number.
    bool m_selectAllOnPress = false;
    double m_lastValue = 0;
};
