#pragma once

// What the three search dialogs share: the marker lines of their statements, quoting of column names,
// the grid as they show it, and the word search of the second and fifth generations.

#include "platform/ui/Form.h"

#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QVector>

class QAbstractButton;
class QAction;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// With pgWordSearch the dialog shows the word-search panel; with pgSingle only the list.
enum pgStyle { pgSingle, pgWordSearch };

namespace pesquisa {

// The parameter that carries the typed word; the word itself never enters the statement text.
inline const QString ParametroPalavra = QStringLiteral("PESQUISA_PALAVRA");

// The grid as the dialogs show it: read-only, titles that are clicked to sort on the server (the grid's
// own client-side sorting and filter drop-downs are off), tab moving between cells, row lines.
void preparaGrade(ui::DataGrid *grade);

// One grid column per field of the grid's query, titled with the field's name. The columns are defined
// again only when the fields changed, so a search or a sort keeps the widths the user gave them.
void colunasDaConsulta(ui::DataGrid *grade, bool escondeRowid);

// Look of a toolbar button: text under the icon, flat, bold navy caption.
void estiloBotao(QToolButton *botao, QStyle::StandardPixmap icone);

// Closes the query when the scope ends, also when it ends with an exception.
class FechaConsulta
{
public:
    explicit FechaConsulta(db::Query *query) : m_query(query) {}
    ~FechaConsulta();
    FechaConsulta(const FechaConsulta &) = delete;
    FechaConsulta &operator=(const FechaConsulta &) = delete;

private:
    db::Query *m_query; // Not owned.
};

// What the three generations share: the query behind the list, the OK and cancel buttons with their
// popup entries, the two popup menus, a double click that confirms, the search button with its two
// popup entries (the word area's entry also moves to the list), a title click that orders, and the keys
// (F3 searches, Enter searches inside the word area and confirms elsewhere, Esc cancels). The derived
// form owns the layout, hands its controls over with ligaComandos() and says what searching and
// ordering mean for it.
class PesquisaBase : public ui::Form
{
    Q_OBJECT
public:
    db::Query *Query; // owned as a child of the form

protected:
    struct Comandos
    {
        QToolButton *ok = nullptr;
        QToolButton *cancela = nullptr;
        QAction *pesquisar = nullptr; // F3, first entry of the form's menu
        QAction *okMenu = nullptr;
        QAction *cancelaMenu = nullptr;
        QAction *localizar = nullptr;   // Enter in the word area, the entry of that area's menu
        QWidget *areaPalavra = nullptr; // the word field, or the panel that holds it
        ui::DataGrid *grade = nullptr;
        QAbstractButton *botaoPesquisa = nullptr;
    };

    explicit PesquisaBase(QWidget *parent);
    ~PesquisaBase() override;
    void ligaComandos(const Comandos &comandos);
    // The controls every generation's .ui names alike, with the four that differ.
    template <class UiForm>
    static Comandos comandosDe(UiForm *ui, QAbstractButton *botaoPesquisa, QAction *pesquisar,
                               QAction *localizar, QWidget *areaPalavra)
    {
        return {ui->B_OK,  ui->B_Cancela, pesquisar,   ui->OK1,      ui->Cancela1,
                localizar, areaPalavra,   ui->DBGrid1, botaoPesquisa};
    }

    bool formKeyPress(QKeyEvent *event) override;
    void B_OKClick();
    void B_CancelaClick();
    // The search button and F3.
    virtual void pesquisa() = 0;
    // A click on the title of a grid column.
    virtual void DBGrid1TitleClick(int coluna) = 0;

    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;

private:
    void localizaClick();

    Comandos m_comandos;
};

// The word search of the second and fifth generations: a statement wrapped between marker lines, a
// column list, an operator list, a word and three case modes. The derived form owns the layout and
// hands its controls over with ligaControles().
class PesquisaPalavra : public PesquisaBase
{
    Q_OBJECT
public:
    // The condition that follows the column in the search condition: the operator and the parameter that
    // carries the value. What is bound is valorPredicado().
    QString Predicado(const QString &operador, const QString &valor) const;
    // The value bound for the condition: trimmed, with the % signs of the LIKE operators.
    static QString valorPredicado(const QString &operador, const QString &valor);

protected:
    struct Controles
    {
        ui::DataGrid *grade = nullptr;
        QWidget *painel = nullptr;
        QComboBox *colunas = nullptr;
        QComboBox *operadores = nullptr;
        QLineEdit *palavra = nullptr;
        QRadioButton *maiuscula = nullptr;
        QRadioButton *minuscula = nullptr;
        QRadioButton *identico = nullptr;
        QAction *pesquisar = nullptr;  // the popup entry of the search, disabled in a plain list
        QToolButton *tabela = nullptr; // the table button: kept in the layout, never shown
    };

    // `operadoresDeTexto`: "Contendo", "Iniciado" and "Finalizado" in the order the form shows them; the
    // comparisons follow. In Portuguese whatever the language.
    PesquisaPalavra(QWidget *parent, const QStringList &operadoresDeTexto);
    ~PesquisaPalavra() override;
    void ligaControles(const Controles &controles);
    // The word-search controls, named alike in the second and fifth generations' .ui.
    template <class UiForm> static Controles controlesDe(UiForm *ui, QAction *pesquisar)
    {
        return {ui->DBGrid1,        ui->Panel1,         ui->ComboBox1,     ui->ComboBox2, ui->Word_Search,
                ui->RadioMaiuscula, ui->RadioMinuscula, ui->RadioIdentico, pesquisar,     ui->B_Tabela};
    }

    struct Opcoes
    {
        QString sql;
        int resultField = 1;
        int defaultField = 1;
        int defaultOperator = 1;
        pgStyle style = pgWordSearch;
        QString orderField; // empty: no order line
        bool removeRowid = false;
    };
    // Builds and opens the statement, sets the panel up, shows the dialog modally and gives back the
    // result column of the confirmed row, or null. A statement the database rejects throws before the
    // dialog opens. The query is closed when it returns.
    QVariant abre(const Opcoes &opcoes);

    // The search: replaces the condition after the WHERE marker and reopens. Returns the row count.
    int executaPesquisa();
    // The title click: replaces the order after the last ORDER BY marker (ascending) and reopens.
    void DBGrid1TitleClick(int coluna) override;

    bool pesquisaPorPalavra() const { return m_estilo == pgWordSearch; }
    // Shows or hides what belongs to the word search besides the panel (the form's search button).
    virtual void preparaEstilo(pgStyle estilo) = 0;

private:
    QStringList m_operadores;
    Controles m_c;
    pgStyle m_estilo = pgWordSearch;
    bool m_removeRowid = false;
};

} // namespace pesquisa
