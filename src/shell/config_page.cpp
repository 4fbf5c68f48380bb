#include "shell/config_page.h"

#include "config/editing_rules.h"
#include "shell/capcode_fields.h"
#include "shell/code_list_items.h"
#include "shell/unit_text_guard.h"
#include "widgets/control_array.h"
#include "widgets/control_building.h"
#include "widgets/control_events.h"
#include "widgets/design_font.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <optional>
#include <variant>

namespace nv {

namespace {

// Where a control sits: a group of the page, the page's own message rows, or
// the window's baud row.
enum class Area { Common, KeyTiming, FKeyTiming, Messages, BaudRow };

// How a list is refreshed: most show the stored code and write back the one
// they show; a few only show it (nothing when the code has no item).
enum class Refresh { ShowAndWriteBack, Show };

struct ConfigControl {
    Area area;
    const char* name;
    std::variant<ConfigSwitch, ConfigList> field;
    const char* caption;  // a box's caption, or the label before a list
    int left;
    int top;
    int width = 0;        // lists only
    int labelLeft = 0;    // lists only
    Refresh refresh = Refresh::ShowAndWriteBack;
    bool hidden = false;
};

constexpr ConfigControl kControls[] = {
    {Area::BaudRow, "chkCtl1", ConfigSwitch::InvertPolarity, "Invert Polarity", 285, 20},
    {Area::BaudRow, "chkSTE", ConfigSwitch::SendTwice, "Send Twice Enable", 536, 20},
    {Area::BaudRow, "cboExpans", ConfigList::ExpansionNo, "Expans NO.", 730, 16, 45, 660, Refresh::Show, true},
    {Area::Common, "chkCtl2", ConfigSwitch::BeepOff, "Beep OFF", 15, 26},
    {Area::Common, "chkWaveOut", ConfigSwitch::WaveOut128Hz, "128Hz Wave Out", 160, 26},
    {Area::Common, "chkCPanel", ConfigSwitch::CancelPanel, "Cancel Panel", 330, 26},
    {Area::Common, "cboHeartBeat", ConfigList::Heartbeat, "HeartBeat", 590, 24, 140, 500},
    {Area::KeyTiming, "cboRepTime", ConfigList::KeyRepeatTime, "TX RepeatTime", 125, 24, 130, 15},
    {Area::KeyTiming, "cboTimeout", ConfigList::KeyTimeout, "Timeout", 355, 24, 110, 290},
    {Area::KeyTiming, "chkCtl5", ConfigSwitch::TimeoutLedOff, "Timeout LED OFF", 500, 26},
    {Area::FKeyTiming, "cboRepTime1", ConfigList::FKeyRepeatTime, "TX RepeatTime", 125, 24, 130, 15},
    {Area::FKeyTiming, "cboTimeout1", ConfigList::FKeyTimeout, "Timeout", 355, 24, 110, 290},
    {Area::FKeyTiming, "cboLEDMode", ConfigList::LedMode, "LED MODE", 580, 24, 155, 500, Refresh::Show},
    {Area::Messages, "chkCtl4", ConfigSwitch::TimeoutMessageEnable, "Timeout Msg. Enable", 15, 250},
    {Area::Messages, "chkCtl3", ConfigSwitch::LedMessageEnable, "LED Msg. Enable", 15, 296},
};

// The rest of a message row, after its box: the capcode and the head text.
struct MessageRow {
    const char* boxName;
    const char* capcodeLabel;
    const char* capcodeName;
    int capcodeIndex;
    const char* textLabel;
    const char* textName;
};

constexpr MessageRow kMessageRows[] = {
    {"chkCtl4", "Timeout Capcode", "edtAddr52", kTimeoutCapcodeIndex, "Head of Timeout Message ", "edtTimeoutMsg"},
    {"chkCtl3", "LED Sign Capcode", "edtAddr51", kLedCapcodeIndex, "Head of LED Sign Message", "edtOnString"},
};

struct AreaGroup {
    Area area;
    const char* name;
    const char* caption;
    int top;
};

constexpr AreaGroup kGroups[] = {
    {Area::Common, "grpCommon", "Common", 28},
    {Area::KeyTiming, "grpKeyTiming", "Key 1~16", 100},
    {Area::FKeyTiming, "grpFKeyTiming", "F1~F3", 173},
};

// Texts in the image are single bytes of the unit's code page (Windows-1252);
// the head text fields hold only characters it has (unit_text_guard).
QString textOf(const std::string& bytes) { return textOfUnitBytes(bytes); }

std::string bytesOf(const QString& text) { return unitBytesOf(text); }

// On this platform's fonts the longer captions of the message rows reach
// their fields: each ends a little before its field, where there is room to
// the left.
void keepCaptionClearOf(QLabel& caption, const QWidget& field) {
    constexpr int kGap = 6;
    const int overlap = caption.x() + caption.width() + kGap - field.x();
    if (overlap > 0) caption.move(caption.x() - overlap, caption.y());
}

QString nameOf(const ConfigControl& row) { return QString::fromLatin1(row.name); }

// Builds the table's controls of one area, in table order, into parent; the
// page's own controls take its label and list fonts.
void buildArea(QWidget& parent, Area area, const std::optional<QFont>& labelFont,
               const std::optional<QFont>& listFont, const std::function<void(const ConfigControl&)>& after) {
    for (const ConfigControl& row : kControls) {
        if (row.area != area) continue;
        if (std::holds_alternative<ConfigSwitch>(row.field)) {
            QCheckBox* box = addBox(&parent, row.name, row.caption, row.left, row.top);
            if (labelFont) {
                box->setFont(*labelFont);
                box->adjustSize();
            }
            if (row.hidden) box->hide();
        } else {
            const int labelTop = row.top + 4;
            QLabel* label = addLabel(&parent, QString::fromLatin1(row.caption), row.labelLeft, labelTop, labelFont);
            const int height = listFont ? 22 : 21;
            QComboBox* list = addList(&parent, row.name, listItems(configListItems(std::get<ConfigList>(row.field))), 0,
                                      row.left, row.top, row.width, height);
            if (listFont) list->setFont(*listFont);
            if (row.hidden) {
                // Named after its list: shown and hidden with it.
                label->setObjectName(QStringLiteral("lbl") + nameOf(row).mid(3));
                label->hide();
                list->hide();
            }
        }
        after(row);
    }
}

} // namespace

ConfigPage::ConfigPage(UnitImage& image, ControlEvents& events, CapcodeFields& capcodes)
    : m_image(image), m_events(events), m_capcodes(capcodes) {}

void ConfigPage::buildBaudRow(QWidget& row) {
    m_window = row.window();
    buildArea(row, Area::BaudRow, std::nullopt, std::nullopt, [](const ConfigControl&) {});
}

void ConfigPage::build(QWidget& page) {
    m_window = page.window();
    auto* config = place(new QGroupBox(QStringLiteral("Config"), &page), "grpFreq", 5, 5, 775, 340);
    config->setFont(fontOf("Arial", 13, true));
    const QFont labelFont = fontOf("Arial", 13);
    const QFont listFont = fontOf("Tahoma", 13);

    for (const AreaGroup& g : kGroups) {
        auto* group = place(new QGroupBox(QString::fromLatin1(g.caption), config), g.name, 12, g.top, 750, 60);
        buildArea(*group, g.area, labelFont, listFont, [](const ConfigControl&) {});
    }
    buildArea(*config, Area::Messages, labelFont, std::nullopt, [&](const ConfigControl& row) {
        for (const MessageRow& message : kMessageRows) {
            if (QLatin1String(message.boxName) != QLatin1String(row.name)) continue;
            QLabel* capcodeCaption =
                addLabel(config, QString::fromLatin1(message.capcodeLabel), 210, row.top + 3, labelFont);
            QLineEdit* capcode = addEdit(config, message.capcodeName, 7, 322, row.top, 70, 24);
            keepCaptionClearOf(*capcodeCaption, *capcode);
            capcode->setFont(labelFont);
            capcode->setEnabled(false);
            setTag(capcode, message.capcodeIndex);
            QLabel* textCaption = addLabel(config, QString::fromLatin1(message.textLabel), 445, row.top + 3, labelFont);
            QLineEdit* text = addEdit(config, message.textName, 19, 607, row.top, 150, 24);
            keepCaptionClearOf(*textCaption, *text);
            text->setFont(labelFont);
            text->setEnabled(false);
        }
    });

    m_timeoutMessage = config->findChild<QCheckBox*>(QStringLiteral("chkCtl4"));
    m_ledMessage = config->findChild<QCheckBox*>(QStringLiteral("chkCtl3"));
    m_timeoutCapcode = config->findChild<QLineEdit*>(QStringLiteral("edtAddr52"));
    m_timeoutText = config->findChild<QLineEdit*>(QStringLiteral("edtTimeoutMsg"));
    m_ledCapcode = config->findChild<QLineEdit*>(QStringLiteral("edtAddr51"));
    m_ledText = config->findChild<QLineEdit*>(QStringLiteral("edtOnString"));
}

void ConfigPage::bind() {
    for (const ConfigControl& row : kControls) {
        ControlHandlers h;
        if (const auto* sw = std::get_if<ConfigSwitch>(&row.field)) {
            const bool message = *sw == ConfigSwitch::LedMessageEnable || *sw == ConfigSwitch::TimeoutMessageEnable;
            h.click = [this, sw = *sw, message](QObject* sender) {
                if (auto* box = qobject_cast<QCheckBox*>(sender)) applyConfigSwitch(m_image, sw, box->isChecked());
                if (message) enableMessageFields();
            };
        } else {
            h.click = [this, list = std::get<ConfigList>(row.field)](QObject* sender) {
                if (auto* combo = qobject_cast<QComboBox*>(sender)) applyConfigList(m_image, list, combo->currentIndex());
            };
        }
        m_events.bind(m_window->findChild<QWidget*>(nameOf(row)), h);
    }

    ControlHandlers capcode;
    capcode.enter = [this](QObject* sender) { m_capcodes.enter(sender); };
    capcode.keyPress = [this](QObject* sender, QChar& key) { m_capcodes.guardKey(sender, key); };
    capcode.exit = [this](QObject* sender) { m_capcodes.leave(sender, kLedCapcodeIndex); };
    m_events.bind(m_ledCapcode, capcode);
    capcode.exit = [this](QObject* sender) { m_capcodes.leave(sender, kTimeoutCapcodeIndex); };
    m_events.bind(m_timeoutCapcode, capcode);
    for (QLineEdit* field : {m_ledCapcode, m_timeoutCapcode})
        if (field != nullptr) m_capcodes.refuseCutPastes(*field);

    ControlHandlers leave;
    leave.exit = [this](QObject*) { applyHeadText(m_image, HeadText::Led, bytesOf(m_ledText->text())); };
    m_events.bind(m_ledText, leave);
    leave.exit = [this](QObject*) { applyHeadText(m_image, HeadText::Timeout, bytesOf(m_timeoutText->text())); };
    m_events.bind(m_timeoutText, leave);
}

void ConfigPage::showCapcodes() {
    m_ledCapcode->setText(textOf(capcodeText(m_image, kLedCapcodeIndex)));
    m_timeoutCapcode->setText(textOf(capcodeText(m_image, kTimeoutCapcodeIndex)));
}

void ConfigPage::refresh() {
    m_timeoutText->setText(textOf(headText(m_image, HeadText::Timeout)));
    m_ledText->setText(textOf(headText(m_image, HeadText::Led)));
    showCapcodes();
    // Each control is read from the image as it stands when its turn comes:
    // a control that changes state writes its own field, never another's.
    for (const ConfigControl& row : kControls) {
        QWidget* control = m_window->findChild<QWidget*>(nameOf(row));
        if (const auto* sw = std::get_if<ConfigSwitch>(&row.field)) {
            m_events.setBoxChecked(qobject_cast<QCheckBox*>(control), configSwitchChecked(m_image, *sw));
            continue;
        }
        auto* list = qobject_cast<QComboBox*>(control);
        const int position = configListPosition(m_image, std::get<ConfigList>(row.field));
        if (row.refresh == Refresh::Show) {
            list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
            continue;
        }
        if (position >= 0) list->setCurrentIndex(position);
        applyConfigList(m_image, std::get<ConfigList>(row.field), list->currentIndex());
    }
    enableMessageFields();
}

// The LED sign capcode and head text are editable exactly while their box is
// checked; likewise the timeout capcode and head text.
void ConfigPage::enableMessageFields() {
    m_ledCapcode->setEnabled(m_ledMessage->isChecked());
    m_ledText->setEnabled(m_ledMessage->isChecked());
    m_timeoutCapcode->setEnabled(m_timeoutMessage->isChecked());
    m_timeoutText->setEnabled(m_timeoutMessage->isChecked());
}

} // namespace nv
