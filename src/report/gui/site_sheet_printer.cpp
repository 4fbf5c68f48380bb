#include "report/gui/site_sheet_printer.h"

#include "report/site_sheet_html.h"

#include <QAbstractTextDocumentLayout>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <algorithm>

namespace nv {

QPageSize defaultSheetPageSize() {
    return QPageSize(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                        : QPageSize::A4);
}

void paintSiteSheet(const SiteSheet& sheet, QPagedPaintDevice& device) {
    // The page's own margins, as the HTML's @page gives a browser.
    device.setPageMargins(QMarginsF(14, 14, 14, 14), QPageLayout::Millimeter);
    QTextDocument document;
    document.setDocumentMargin(0);
    // Point sizes in the device's own dots, the page's width to fill.
    document.documentLayout()->setPaintDevice(&device);
    document.setHtml(QString::fromStdString(siteSheetHtml(sheet)));
    const QSizeF page(device.width(), device.height());
    document.setTextWidth(page.width());
    // One page whatever the table holds: a sheet that would run over (long
    // messages on every key) is drawn smaller rather than cut.
    const qreal scale = std::min<qreal>(1.0, page.height() / document.size().height());
    if (scale < 1.0) document.setTextWidth(page.width() / scale);
    QPainter painter(&device);
    painter.scale(scale, scale);
    document.drawContents(&painter);
}

QString writeSiteSheetPdf(const SiteSheet& sheet, const QString& path, const QPageSize& pageSize) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    {
        QPdfWriter writer(&file);
        writer.setTitle(QString::fromStdString("Site sheet: " + sheet.fileName));
        writer.setCreator(QStringLiteral("NV820 Zeda"));
        writer.setPageSize(pageSize);
        paintSiteSheet(sheet, writer);
    }  // the writer ends the PDF when it goes
    if (!file.commit()) return file.errorString();
    return {};
}

} // namespace nv
