// Makes the PDF form of the user's manual from its HTML form: the same text
// and pictures on numbered A4 pages.
//
//   podrecznik <Pelikor.html> <Pelikor.pdf>
//
// A picture the page names but the folder lacks fails the build, so the
// manual never ships with a hole in it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);   // the fonts
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("użycie: podrecznik <plik.html> <plik.pdf>\n", stderr);
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "podrecznik: nie można odczytać %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString html = QString::fromUtf8(in.readAll());
    const QDir folder = QFileInfo(args[1]).absoluteDir();

    QTextDocument doc;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    static const QRegularExpression img(QStringLiteral(R"re(<img[^>]*\ssrc="([^"]+)")re"));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString src = it.next().captured(1);
        const QImage picture(folder.filePath(src));
        if (picture.isNull()) {
            std::fprintf(stderr, "podrecznik: brak obrazu %s\n", qPrintable(folder.filePath(src)));
            return 1;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(src), picture);
    }
    doc.setHtml(html);

    QPdfWriter pdf(args[2]);
    pdf.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    pdf.setCreator(QStringLiteral("Pelikor"));
    // The document adds a margin of 2 cm of its own on every side.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                  QPageLayout::Millimeter));
    doc.print(&pdf);
    if (QFileInfo(args[2]).size() == 0) {
        std::fprintf(stderr, "podrecznik: nie powstał %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
