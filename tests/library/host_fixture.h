#pragma once

#include "platform/db/Database.h"
#include "platform/db/HostSession.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "suitedb/SuiteDb.h"

#include <functional>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

// What a suite executable holds: an open session on a small suite database.
struct HostFixture
{
    QTemporaryDir dir;
    QString path;
    suitedb::Handle handle;
    HostSession session{"sqlite", nullptr};
    std::unique_ptr<db::Database> host;

    void open(qint64 orders = 40)
    {
        path = dir.filePath(QStringLiteral("suite.db"));
        suitedb::create(path, suitedb::DemoOptions{orders, 7}, false);
        handle = suitedb::open(path);
        db::sqlite::session(handle.get()).user = QStringLiteral("DEMO");
        session.handle = handle.get();
        host = std::make_unique<db::Database>(QStringLiteral("Host"));
        host->attach(session);
    }

    void leave(const QString &name, const QString &value, int order)
    {
        host->execute(
            QStringLiteral("INSERT INTO kelvo.kelvo_session (name, c_value, n_value) VALUES (:n, :v, :o)"),
            [&](const QString &p) -> QVariant {
                if (p == QLatin1String("N")) return name;
                if (p == QLatin1String("V")) return value;
                return order;
            });
    }

    QStringList sessionNames()
    {
        QStringList names;
        for (const auto &row :
             host->execute(QStringLiteral("SELECT name FROM kelvo.kelvo_session ORDER BY name")).rows)
            names << row.at(0).toString();
        return names;
    }
};

inline QList<QWidget *> visibleWindows(const QString &objectName)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible()) found << w;
    return found;
}

inline QList<QWidget *> windows(const QString &objectName)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName) found << w;
    return found;
}

// Runs `action` once on the first modal window that is ready for the user: on view and the active
// window, so that keys and shortcuts reach it (activation comes through the event loop, later than the
// show, and later still on a busy machine). It looks again on every tick until then instead of
// assuming that a fixed wait is enough. The watch ends once it has acted; delete it to stop it sooner.
// With a name, only the modal window of that object name counts: a dialog opened from another modal
// window is told apart from the window that opens it.
inline QPointer<QTimer> whenModal(const QString &name, std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, action] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowModality() == Qt::ApplicationModal) modal = w;
        if (!modal || !modal->isVisible() || (!name.isEmpty() && modal->objectName() != name)) return;
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
    return timer;
}

inline QPointer<QTimer> whenModal(std::function<void(QWidget *)> action)
{
    return whenModal(QString(), std::move(action));
}
