// makehelp: turns one help document (HTML, UTF-8) into an A4 PDF with the
// document's title and a page number in the footer of every page.
//   makehelp <input.html> <output.pdf>
// Run with QT_QPA_PLATFORM=offscreen where no display exists.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

namespace {

constexpr int kResolution = 300;
// The same margin is applied to all four sides, in millimetres. The body that text and footer
// share is the A4 page less these margins.
constexpr double kMarginMm = 18.0;

// Writes the message to stderr and returns exit code 1, so each error path in main can simply
// `return fail(...)`.
int fail(const QString& message)
{
    std::fprintf(stderr, "makehelp: %s\n", qPrintable(message));
    return 1;
}

// Falls back to the input's file name up to its last dot when the HTML has no title or only
// whitespace. For example, "intro.help.html" gives "intro.help".
QString documentTitle(const QTextDocument& doc, const QString& inputPath)
{
    const QString title = doc.metaInformation(QTextDocument::DocumentTitle).trimmed();
    return title.isEmpty() ? QFileInfo(inputPath).completeBaseName() : title;
}

// The footer sits in the lowest line of the body: the title at the left, the
// page number at the right, under a thin rule.
void drawFooter(QPainter& painter, const QRectF& footer, const QString& title, int page, int pages)
{
    // save/restore keep the grey pen from leaking into the next page's content drawing.
    painter.save();
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawLine(footer.topLeft(), footer.topRight());
    painter.setPen(Qt::black);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, title);
    // `page` arrives 1-based from main, so the third of twelve pages reads "3 / 12".
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1 / %2").arg(page).arg(pages));
    painter.restore();
}

} // namespace

int main(int argc, char** argv)
{
    // The application object is created before the argument check because fonts and PDF painting
    // need it.
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: makehelp <input.html> <output.pdf>"));
    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(inputPath, input.errorString()));
    // The bytes are decoded as UTF-8 whatever charset the HTML itself declares.
    const QString html = QString::fromUtf8(input.readAll());
    if (html.trimmed().isEmpty())
        return fail(QStringLiteral("%1 is empty").arg(inputPath));

    QPdfWriter writer(outputPath);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("makehelp"));

    QTextDocument doc;
    // The paint device is set before setHtml so the layout measures fonts at the writer's 300 dpi.
    // Page breaks then match what drawContents paints.
    doc.documentLayout()->setPaintDevice(&writer);
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    const QString title = documentTitle(doc, inputPath);
    writer.setTitle(title);

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    painter.setFont(QFont(font.family(), 8));
    const QRectF body = writer.pageLayout().paintRectPixels(kResolution);
    // The footer height is two lines of the 8 pt footer font: one for the gap under the rule and
    // one for the bottom-aligned text.
    const double footerHeight = QFontMetricsF(painter.font(), &writer).height() * 2;
    const QSizeF textSize(body.width(), body.height() - footerHeight);
    // From this size, pageCount splits the content into slices of textSize.height().
    doc.setPageSize(textSize);

    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        // Page index n covers document y from n·H to (n+1)·H. Translating by −n·H draws that slice
        // at the top of the body; for page index 2 with H = 3000 px, y 6000..9000 lands at
        // 0..3000.
        const QRectF slice(0, page * textSize.height(), textSize.width(), textSize.height());
        painter.save();
        painter.translate(0, -slice.top());
        doc.drawContents(&painter, slice);
        painter.restore();
        // The footer rect starts where the text slice ends and lies inside the body.
        drawFooter(painter, QRectF(0, textSize.height(), textSize.width(), footerHeight), title, page + 1, pages);
    }
    // end() finishes the PDF. A zero-size output file is also treated as a write failure.
    if (!painter.end() || QFileInfo(outputPath).size() == 0)
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    return 0;
}
