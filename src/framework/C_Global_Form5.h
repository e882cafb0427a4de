#pragma once

#include "platform/ui/Form.h"

#include <memory>

class QToolButton;
class QHBoxLayout;

namespace Ui {
class TF_Global_Form5;
}

// The bare window of the suite: a white toolbar strip over a client area that derived windows fill.
class TF_Global_Form5 : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    QWidget *clientArea() const;
    // A flat toolbar button with its caption under the picture, bold navy, added after the others.
    QToolButton *addToolButton(const QString &name, const QString &caption, const QString &hint,
                               int width = 65);
    // A divider between groups of toolbar buttons.
    QWidget *addToolSeparator(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

    std::unique_ptr<Ui::TF_Global_Form5> m_ui;

private:
    bool m_centred = false;
};
