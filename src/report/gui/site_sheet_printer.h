#pragma once
// The site sheet on paper or as a PDF: the same HTML page the command line
// writes, laid out by Qt's rich text onto any paged device, so that the
// window's Print (a QPrinter) and Export PDF (a QPdfWriter) and
// nv820-sheet-pdf give one page alike.

#include "report/site_sheet.h"

#include <QPageSize>
#include <QString>

class QPagedPaintDevice;

namespace nv {

// The paper the sheet is laid out for by default: Letter where the system's
// measures are American, A4 elsewhere.
QPageSize defaultSheetPageSize();

// Lays the sheet out onto the device's pages (one, for any table), with the
// sheet's margins; the device's page size is left as the caller chose it.
void paintSiteSheet(const SiteSheet& sheet, QPagedPaintDevice& device);

// Writes the sheet as a PDF file, replacing it whole (written beside and
// renamed), or leaves an older file as it was. "" or what went wrong.
QString writeSiteSheetPdf(const SiteSheet& sheet, const QString& path, const QPageSize& pageSize);

} // namespace nv
