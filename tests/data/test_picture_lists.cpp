#include "data/U_Datamodule_Library.h"
#include "platform/db/Error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Share of the picture that is drawn (not transparent).
double coverage(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 drawn = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            drawn += qAlpha(line[x]) > 32;
    }
    return double(drawn) / (argb.width() * argb.height());
}

QByteArray digest(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return QCryptographicHash::hash(QByteArrayView(argb.constBits(), argb.sizeInBytes()),
                                    QCryptographicHash::Sha1);
}

} // namespace

// The check-list pictures of the shared data module, drawn from the artwork compiled in.
class TestPictureLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        module = std::make_unique<TDataModule_Library>();
        // A sheet of all pictures in the test's folder, for a person to look at.
        const auto &veiculos = module->ImageListCheckListVeiculos;
        QImage sheet(6 * 260, 5 * 154 + 74, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (int i = 0; i < veiculos.count(); ++i)
            painter.drawImage((i % 6) * 260, (i / 6) * 154, veiculos.image(i));
        for (int i = 0; i < module->ImageListPneus.count(); ++i)
            painter.drawImage(i * 52, 5 * 154, module->ImageListPneus.image(i));
        painter.end();
        sheet.save(QDir::current().filePath(QStringLiteral("checklist_pictures.png")));
    }

    void silhouettes_data()
    {
        QTest::addColumn<int>("tipoFrota");
        for (int tipo = 0; tipo < 30; ++tipo)
            QTest::newRow(qPrintable(QStringLiteral("tipo %1").arg(tipo))) << tipo;
    }

    // Every fleet type has its own drawing of the list's size, with a transparent background.
    void silhouettes()
    {
        QFETCH(int, tipoFrota);
        const ImageList &list = module->ImageListCheckListVeiculos;
        QCOMPARE(list.size(), QSize(256, 150));
        const QImage image = list.image(tipoFrota);
        QCOMPARE(image.size(), QSize(256, 150));
        const double drawn = coverage(image);
        QVERIFY2(drawn > 0.08, qPrintable(QStringLiteral("only %1 of the picture is drawn").arg(drawn)));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(255, 0)), 0);
    }

    void silhouettesAreDistinct()
    {
        const ImageList &list = module->ImageListCheckListVeiculos;
        QCOMPARE(list.count(), 30);
        QSet<QByteArray> seen;
        for (int i = 0; i < list.count(); ++i)
            seen.insert(digest(list.image(i)));
        QCOMPARE(seen.size(), 30);
        QVERIFY(list.image(-1).isNull());
        QVERIFY(list.image(30).isNull());
    }

    // Picture 0 is a solid tyre, picture 1 its outline only.
    void tyres()
    {
        const ImageList &list = module->ImageListPneus;
        QCOMPARE(list.size(), QSize(48, 70));
        QCOMPARE(list.count(), 2);
        const QImage cheio = list.image(0), contorno = list.image(1);
        QCOMPARE(cheio.size(), QSize(48, 70));
        QCOMPARE(contorno.size(), QSize(48, 70));
        QVERIFY(coverage(cheio) > 0.5);
        QVERIFY(qGray(cheio.pixel(24, 35)) < 80 && qAlpha(cheio.pixel(24, 35)) == 255);
        QVERIFY(coverage(contorno) > 0.05);
        QVERIFY(coverage(contorno) < 0.3);
        QCOMPARE(qAlpha(contorno.pixel(24, 35)), 0);
        QVERIFY(qAlpha(contorno.pixel(6, 35)) > 200 && qGray(contorno.pixel(6, 35)) < 80);
    }

    void missingArtworkIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(db::Error, ImageList(QSize(10, 10), {QStringLiteral(":/assets/nada.svg")}));

        // A file that is there but is no drawing fails when it is drawn, not with a blank picture.
        QTemporaryDir dir;
        const QString quebrado = dir.filePath(QStringLiteral("quebrado.svg"));
        QFile file(quebrado);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a drawing");
        file.close();
        const ImageList list(QSize(10, 10), {quebrado});
        QVERIFY_THROWS_EXCEPTION(db::Error, list.image(0));
    }

private:
    std::unique_ptr<TDataModule_Library> module;
};

QTEST_MAIN(TestPictureLists)
#include "test_picture_lists.moc"
