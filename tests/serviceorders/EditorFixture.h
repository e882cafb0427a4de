#pragma once

#include "BrowserFixture.h"

#include "editing/U_OrdemServicoDetalhe.h"
#include "editing/U_OrdemServicoDetalheServicosSolicitados.h"
#include "platform/ui/DataEditors.h"

#include <functional>
#include <QRadioButton>
#include <QTableView>

// The order editor opened from the workbench as the user opens it, and its requested-service dialog.
// Known data on top of BrowserFixture's: plans 901 (no reading) and 902 (asks for one) for equipment
// 101 and 102, both with an odometer whose last reading is 30000.

inline const QString kEditor = QStringLiteral("F_OrdemServicoDetalhe");
inline const QString kDialogo = QStringLiteral("F_OrdemServicoDetalheServicosSolicitados");

// Types `text` into the control, then leaves it with Tab.
inline void digita(QWidget *campo, const QString &text)
{
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_Delete);
    QTest::keyClicks(campo, text);
    QTest::keyClick(campo, Qt::Key_Tab);
}

// A click on the button's mark: a radio button takes clicks on its mark and caption only.
inline void clicaOpcao(QRadioButton *opcao)
{
    QTest::mouseClick(opcao, Qt::LeftButton, {}, QPoint(6, opcao->height() / 2));
}

inline void clicaLinha(ui::DataGrid *grade, int linha)
{
    QTableView *view = grade->tableView();
    const QRect celula = view->visualRect(view->model()->index(linha, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, celula.center());
}

struct EditorFixture
{
    BrowserFixture fixture;
    TF_OrdemServico *form = nullptr;
    TF_OrdemServicoDetalhe *editor = nullptr;

    // The workbench on view with the known data, for `user` in `language` (0: none left by the host);
    // false when it did not open.
    bool abreTela(const QString &user = QStringLiteral("DEMO"), int language = 0)
    {
        fixture.open(user, language);
        fixture.plans();
        fixture.sql(QStringLiteral(
            "UPDATE kelvo_fro.equipamento SET odometro_horimetro = 'O', ultimo_odometro_horimetro = 30000 "
            "WHERE codigo_equipamento IN (101, 102)"));
        form = fixture.show();
        if (!form || !QTest::qWaitForWindowActive(form)) return false;
        editor = form->F_OrdemServicoDetalhe();
        return true;
    }

    void fechaTela()
    {
        fixture.close();
        form = nullptr;
        editor = nullptr;
    }

    // Opens the editor on order `number` (0: a new order), runs `action` in it and closes it, the
    // closing question answered No.
    void abre(int number, const std::function<void()> &action)
    {
        bool ran = false;
        bool fechou = false;
        whenModal(kEditor, [&](QWidget *) {
            action();
            ran = true;
            ui::MessageResponder nao([](const ui::RecordedMessage &m) {
                return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : ui::mrNo;
            });
            if (editor->isVisible()) editor->close();
            fechou = !editor->isVisible();
            if (!fechou) editor->hide(); // the test goes on; it fails below
        });
        if (number == 0) {
            form->B_Novo->click();
        } else {
            QVERIFY(focusOrder(form, number));
            form->B_Altera->click();
        }
        QVERIFY(ran);
        QVERIFY2(fechou, "the editor refused to close");
    }

    // Clicks `botao` of the editor; the requested-service dialog that opens gets `action`, then is
    // closed, the closing question answered No.
    void dialogo(QToolButton *botao,
                 const std::function<void(TF_OrdemServicoDetalheServicosSolicitados *)> &action)
    {
        bool ran = false;
        bool fechou = false;
        whenModal(kDialogo, [&](QWidget *w) {
            auto *d = static_cast<TF_OrdemServicoDetalheServicosSolicitados *>(w);
            action(d);
            ran = true;
            ui::MessageResponder nao([](const ui::RecordedMessage &m) {
                return m.buttonSet == ui::Buttons::Ok ? ui::mrOk : ui::mrNo;
            });
            if (d->isVisible()) d->close();
            fechou = !d->isVisible();
            if (!fechou) d->hide();
        });
        botao->click();
        QVERIFY(ran);
        QVERIFY2(fechou, "the dialog refused to close");
    }

    QString campo(const char *name) { return form->MainTable->fieldByName(QLatin1String(name)).asString(); }
    void digitaCabecalho(const QString &equipment)
    {
        digita(editor->edtSolicitante, QStringLiteral("300"));
        digita(editor->edtEquipamento, equipment);
        digita(editor->edtTipoManutencao, QStringLiteral("1"));
        digita(editor->edtResponsavelManutencao, QStringLiteral("301"));
    }
};
