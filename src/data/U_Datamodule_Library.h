#pragma once

#include <memory>
#include <QImage>
#include <QObject>
#include <QVector>

namespace db {
class Database;
}
namespace ui {
class LanguageDispatcher;
}

// Pictures of one size with transparent backgrounds, picked by index (the check-list prints). Each is
// drawn from its SVG resource when first asked for, so loading the library does not pay for pictures
// that only a check-list print needs.
class ImageList
{
public:
    ImageList() = default;
    // Throws db::Error when a file is missing.
    ImageList(QSize size, const QStringList &files);

    QSize size() const { return m_size; }
    int count() const { return int(m_files.size()); }
    // A null image outside the list. Needs a QGuiApplication (the drawings carry text); throws
    // db::Error when a file cannot be drawn.
    QImage image(int index) const;
    // The drawing behind a picture, for output that keeps it as vectors (PDF); empty outside the list.
    QString file(int index) const
    {
        return index >= 0 && index < m_files.size() ? m_files[index] : QString();
    }

private:
    QSize m_size;
    QStringList m_files;
    mutable QVector<QImage> m_images; // drawn so far
};

// Where deployment settings come from: the environment first, then "ordemservico.ini" beside the host
// executable, or else in the site's settings folder (ui::siteFile) ([Database] ServerName, UserName,
// Password, RolePassword). Secrets are never logged.
struct DeploymentSettings
{
    QString serverName;
    QString userName;
    QString password;
    QString rolePassword;
    static DeploymentSettings load();
};

// What every screen of the library shares: the connection, the language dispatcher, the grid's
// built-in texts and the picture lists of the check-lists.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    db::Database *Database1 = nullptr;
    ui::LanguageDispatcher *siLangDispatcher_Main = nullptr;
    ImageList ImageListCheckListVeiculos;
    ImageList ImageListPneus;

    // The parameter list the module starts with, before a host replaces it.
    static QStringList designParams(const DeploymentSettings &settings);

    void Database1AfterConnect();

private:
    void DataModuleCreate();
};

extern TDataModule_Library *DataModule_Library;
