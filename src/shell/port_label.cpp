/*
 * Keeps a label in step with the COM list's chosen name. Each change of choice, device notice or
 * two-second tick resolves the name against the ports folder and the last device listing, then
 * builds the text. Only when that text differs from the last one is it stored in full, set as the
 * tooltip and fitted, shortened, into the label's box. Resizes and font changes fit the stored
 * text again without resolving anything.
 */
#include "shell/port_label.h"

#include "link/port_names.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QSocketNotifier>
#include <QTimer>

namespace nv {

std::string portLabelText(const ComPortTarget& target, const std::vector<SerialDevice>& devices) {
    const std::string summary = comPortSummary(target);
    // Here "nothing there" means an empty name. A bad entry or a link whose device is gone already
    // explains itself, so only the plain case gets advice, worded by whether any serial device is
    // present at all.
    const bool nothingThere = !target.device && !target.badEntry() &&
                              target.state != PortEntryState::LinkToMissingDevice;
    if (!nothingThere) return summary;
    return summary + ". " + comNumberAdvice(!devices.empty());
}

QString fittedText(const QString& text, const QFontMetrics& metrics, QSize box) {
    const auto fits = [&](const QString& candidate) {
        // The height is left almost unbounded so that the measured height, not clipping, shows
        // whether the wrapped text overflows the box.
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, candidate);
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    // An empty box, as before the first layout, takes the text unchanged.
    if (box.isEmpty() || fits(text)) return text;
    const QStringList words = text.split(QLatin1Char(' '));
    qsizetype longest = 0;
    // The strict comparison keeps the first of several equally long words.
    for (qsizetype i = 1; i < words.size(); ++i)
        if (words[i].size() > words[longest].size()) longest = i;
    // The widest elision of that word that lets the text fit.
    const auto withWord = [&](int width) {
        QStringList shortened = words;
        shortened[longest] = metrics.elidedText(words[longest], Qt::ElideMiddle, width);
        return shortened.join(QLatin1Char(' '));
    };
    int low = 0;
    int high = metrics.horizontalAdvance(words[longest]);
    if (fits(withWord(low))) {
        while (low < high) {
            // Rounding up makes middle greater than low, so every pass narrows the range. With
            // high at 100, middle 50 fits and low becomes 50; middle 75 fails and high becomes 74.
            // The search ends on the widest width that still fits.
            const int middle = (low + high + 1) / 2;
            if (fits(withWord(middle))) low = middle;
            else high = middle - 1;
        }
        return withWord(low);
    }
    // Advice rather than a name: its start says what is wrong, so as many
    // whole words as fit, then the ellipsis; the tooltip holds it all.
    for (qsizetype count = words.size() - 1; count > 0; --count) {
        // Tries from all words but the last down to a single word, each time followed by the
        // ellipsis.
        const QString start = QStringList(words.mid(0, count)).join(QLatin1Char(' ')) + QChar(0x2026);
        if (fits(start)) return start;
    }
    // This is the last resort, used when even the first word with the ellipsis overflows: the
    // whole text is elided on one line at the box's width.
    return metrics.elidedText(text, Qt::ElideRight, box.width());
}

PortLabel::PortLabel(QComboBox* comList, std::string portsFolder, QWidget* parent)
    : QLabel(parent), m_comList(comList), m_portsFolder(std::move(portsFolder)) {
    setObjectName(QStringLiteral("lblPortTarget"));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    // Without a monitor descriptor no notifier is made, and updates then come only from the timer
    // and the list's choice.
    m_monitor = makeSerialDeviceMonitor();
    if (m_monitor->fd() >= 0) {
        m_notifier = new QSocketNotifier(m_monitor->fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // Monitor activity that reports no changes brings no re-listing.
            if (m_monitor->takeChanges()) refresh();
        });
    }
    m_lookAgain = new QTimer(this);
    m_lookAgain->setInterval(2000);
    // The tick only resolves again against the kept listing; showChosen lists the devices anew
    // only for a device missing from that listing.
    connect(m_lookAgain, &QTimer::timeout, this, &PortLabel::showChosen);
    m_lookAgain->start();
    connect(m_comList, &QComboBox::currentIndexChanged, this, &PortLabel::showChosen);
    // Fills the listing before the first text is shown.
    refresh();
}

PortLabel::~PortLabel() = default;

void PortLabel::refresh() {
    m_devices = listSerialDevices().devices;
    showChosen();
}

void PortLabel::showChosen() {
    const std::string portName = portNameForIndex(m_comList->currentIndex());
    ComPortTarget target = resolveComPort(portName, m_portsFolder, m_devices);
    // A device that is there but not in the list came after the last listing
    // (where udev sends no notices): list once more for its names.
    if (target.device && !target.device->pseudoTerminal && !target.device->usb) {
        bool listed = false;
        for (const auto& d : m_devices) listed = listed || d.devnode == target.device->devnode;
        if (!listed) {
            m_devices = listSerialDevices().devices;
            target = resolveComPort(portName, m_portsFolder, m_devices);
        }
    }
    const QString text = QString::fromStdString(portLabelText(target, m_devices));
    // Comparing first keeps the two-second tick from resetting the tooltip and fitting an
    // unchanged text again.
    if (text != m_fullText) {
        m_fullText = text;
        setToolTip(text);
        fitText();
    }
}

// Measures against the contents rectangle, so the frame and margins are kept out of the box.
void PortLabel::fitText() { setText(fittedText(m_fullText, fontMetrics(), contentsRect().size())); }

void PortLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitText();
}

// The re-layout scales the font with the window.
void PortLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitText();
}

} // namespace nv
