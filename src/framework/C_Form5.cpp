/*
 * Adds a close button, a context menu and Enter as a step to the next field to the bare window.
 * The menu action and its Esc shortcut go through the button's click, which closes the window. The
 * constructor runs FormCreate and the destructor FormDestroy, while showing and key presses arrive
 * through the base class's hooks.
 */
#include "framework/C_Form5.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setKeyPreview(true);

    B_Sair =
        addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1); // the shortcut works anywhere in the window
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    ui::connectHandler(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    ui::connectHandler(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    // Virtual calls in a constructor stop at this class, so this runs the FormCreate below; a
    // derived window starts its own creation work from its own constructor.
    ui::runHandler(this, [this] { FormCreate(); });
}

TF_Single_Form5::~TF_Single_Form5()
{
    // The derived part is already gone here, so this reaches this class's FormDestroy and not an
    // override.
    ui::runHandler(this, [this] { FormDestroy(); });
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Going through the button means that disabling B_Sair also stops the menu action and Esc, as
    // click() does nothing on a disabled button.
    B_Sair->click();
}

void TF_Single_Form5::FormCreate()
{
    // Let the window paint before the derived window's own creation work.
    QApplication::processEvents();
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent *event)
{
    if (!ui::isEnterKey(event) || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    QWidget *active = QApplication::focusWidget();
    // The focus may sit on an inner widget of a memo or grid, so the parents are checked too, up
    // to this window. With no focused widget the loop is skipped and Enter moves on.
    for (QWidget *w = active; w; w = w->parentWidget()) {
        // Memos and the grid suite's grids keep their own Enter.
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
            qobject_cast<ui::DataGrid *>(w))
            return false;
        if (w == this) break;
    }
    ui::focusNextControl(this);
    return true;
}
