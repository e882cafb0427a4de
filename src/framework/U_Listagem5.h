#pragma once

#include "framework/U_Relatorio_Default5.h"

namespace db {
class Query;
}
namespace ui {
class DataGrid;
struct GridColumn;
} // namespace ui

// A printed listing of what a browse screen's grid shows, built from the grid's columns: one column
// header and one detail line per record. Columns that do not fit in portrait turn the page to
// landscape once; a column that does not fit even then is left out.
class TF_Listagem5 : public TF_Relatorio_Default5
{
    Q_OBJECT
public:
    explicit TF_Listagem5(QObject *parent = nullptr);
    ~TF_Listagem5() override;

    // The grid suite's views, which the listing reads a little differently from a plain data grid.
    struct TableView
    {
        ui::DataGrid &view;
    };
    struct BandedTableView
    {
        ui::DataGrid &view;
    };

    // Bind the listing to the grid's data set and add a column per grid column (for the banded view,
    // per visible column). A grid without a data set gives a listing without columns.
    void CriaRelatorio(ui::DataGrid &Grid);
    void CriaRelatorio(const TableView &View);
    void CriaRelatorio(const BandedTableView &View);

    report::Band &ColumnHeaderBand1;
    report::Band *DetailBand1;

    db::Query *dataSet() const { return m_dataSet; }

private:
    enum class Origem { DataGrid, TableView, BandedTableView };
    void criaRelatorio(ui::DataGrid &grid, Origem origem);
    void AdicionaColuna(const ui::GridColumn &column, int width, Origem origem);

    db::Query *m_dataSet = nullptr; // Not owned: the grid's.
};
