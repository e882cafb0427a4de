#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace test {

// Answers the next print dialog as the user does: once it is the window in front (looked for from the
// event loop, however long it takes to come), `fill` sets it up through its own controls, then its OK
// (or Cancel) button is clicked.
class PrintDialogAnswer : public QObject
{
public:
    using Fill = std::function<void(QPrintDialog &dialog)>;

    explicit PrintDialogAnswer(Fill fill = {}, bool accept = true) : m_fill(std::move(fill)), m_accept(accept)
    {
        connect(&m_timer, &QTimer::timeout, this, &PrintDialogAnswer::look);
        m_timer.start(20);
    }

    bool seen() const { return m_seen; }
    QStringList printersOffered() const { return m_offered; }
    QString printerOffered() const { return m_first; } // the one chosen when the dialog opened

    // The dialog's own controls, by the names Qt gives them.
    static void choosePrinter(QPrintDialog &dialog, const QString &name)
    {
        auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->findText(name));
    }
    static void choosePages(QPrintDialog &dialog, int from, int to)
    {
        dialog.findChild<QRadioButton *>(QStringLiteral("printRange"))->click();
        dialog.findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
        dialog.findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
    }
    static void chooseCopies(QPrintDialog &dialog, int copies)
    {
        dialog.findChild<QSpinBox *>(QStringLiteral("copies"))->setValue(copies);
    }

private:
    void look()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        m_timer.stop();
        m_seen = true;
        if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"))) {
            for (int i = 0; i < printers->count(); ++i)
                m_offered << printers->itemText(i);
            m_first = printers->currentText();
        }
        if (m_fill) m_fill(*dialog);
        QDialogButtonBox *buttons = dialog->findChild<QDialogButtonBox *>();
        QAbstractButton *button =
            buttons ? buttons->button(m_accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (m_accept)
            dialog->accept();
        else
            dialog->reject();
    }

    Fill m_fill;
    bool m_accept;
    bool m_seen = false;
    QStringList m_offered;
    QString m_first;
    QTimer m_timer;
};

} // namespace test
