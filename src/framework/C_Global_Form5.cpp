/*
 * Sets up the bare window and gives derived windows the means to fill its toolbar, in the order of
 * their calls. The first time it is shown it centres itself on the primary screen.
 */
#include "framework/C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : ui::Form(parent), m_ui(std::make_unique<Ui::TF_Global_Form5>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Leaves 210 pixels below the toolbar strip: a strip of 30 makes the window 240 high.
    resize(398, 210 + m_ui->Panel_ToolBar->height());
}

TF_Global_Form5::~TF_Global_Form5() = default;

QWidget *TF_Global_Form5::clientArea() const
{
    return m_ui->ClientArea;
}

QToolButton *TF_Global_Form5::addToolButton(const QString &name, const QString &caption, const QString &hint,
                                            int width)
{
    auto *button = new QToolButton(m_ui->ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedHeight(26);
    button->setMinimumWidth(width); // a longer caption widens the button rather than being cut
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    // Before the stretch that closes the row.
    m_ui->ToolBarLayout->insertWidget(m_ui->ToolBarLayout->count() - 1, button);
    return button;
}

QWidget *TF_Global_Form5::addToolSeparator(const QString &name)
{
    auto *line = new QFrame(m_ui->ToolBar1);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedSize(8, 26);
    // The stretch must stay the last item. With two buttons and the stretch, count() is 3, so the
    // divider goes in at index 2 and pushes the stretch to 3.
    m_ui->ToolBarLayout->insertWidget(m_ui->ToolBarLayout->count() - 1, line);
    return line;
}

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    if (!m_centred) {
        // Only the first show centres the window; later ones leave it where the user moved it.
        m_centred = true;
        // An available area of 1920 by 1040 at the origin has its centre at 959,519; a 398 by 240
        // window has its own at 198,119, so it moves to 761,400.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    ui::Form::showEvent(event);
}
