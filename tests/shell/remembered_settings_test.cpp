// What the window remembers between runs, in a store of the test's own.

#include "shell/remembered_settings.h"

#include "support/temp_folder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Each call opens a new INI-format QSettings on the same remembered.conf in the folder and hands
// its ownership to the caller. A second RememberedSettings built this way therefore reads what an
// earlier one left in the file.
std::unique_ptr<QSettings> storeIn(const nv::test::ScratchFolder& folder) {
    return std::make_unique<QSettings>(QString::fromStdString(folder.file("remembered.conf")), QSettings::IniFormat);
}

// The inner scope destroys the first RememberedSettings and its QSettings, and QSettings writes
// pending values to the file on destruction. The object named next then sees only what reached the
// file. The first three checks show that an empty store yields no port index, no window place and
// an empty folder.
TEST(RememberedSettings, WhatIsKeptComesBackInTheNextRun) {
    nv::test::ScratchFolder folder;
    {
        nv::RememberedSettings settings(storeIn(folder));
        EXPECT_FALSE(settings.comPortIndex());
        EXPECT_FALSE(settings.windowPlace());
        EXPECT_TRUE(settings.folder(nv::FileFolder::TableSave).isEmpty());
        settings.setComPortIndex(6);
        settings.setWindowPlace({QRect(40, 50, 900, 700), true});
        // The é makes this folder path check that non-ASCII text comes back unchanged through the
        // INI file.
        settings.setFolder(nv::FileFolder::TableOpen, QStringLiteral("/srv/sites/Hall \u00e9"));
        settings.setFolder(nv::FileFolder::TableSave, QStringLiteral("/srv/out"));
        settings.setFolder(nv::FileFolder::ImageFile, QStringLiteral("/srv/images"));
    }
    nv::RememberedSettings next(storeIn(folder));
    EXPECT_EQ(next.comPortIndex(), 6);
    // ASSERT rather than EXPECT, because the next two lines dereference the optional.
    ASSERT_TRUE(next.windowPlace());
    EXPECT_EQ(next.windowPlace()->geometry, QRect(40, 50, 900, 700));
    EXPECT_TRUE(next.windowPlace()->maximized);
    EXPECT_EQ(next.folder(nv::FileFolder::TableOpen), QStringLiteral("/srv/sites/Hall \u00e9"));
    EXPECT_EQ(next.folder(nv::FileFolder::TableSave), QStringLiteral("/srv/out"));
    EXPECT_EQ(next.folder(nv::FileFolder::ImageFile), QStringLiteral("/srv/images"));
}

// Each raw value is written under serial/comPort as an edited store would hold it: a number past
// the list, a negative number, a name and an empty string. Every one of them must read back as no
// index.
TEST(RememberedSettings, AnEditedStoreCannotChooseAPortThatIsNotInTheList) {
    for (const char* kept : {"16", "-1", "COM3", ""}) {
        // Each value gets its own fresh folder, so no case sees the file of an earlier one.
        nv::test::ScratchFolder folder;
        {
            // The raw QSettings is closed at the end of its scope, so the value is in the file
            // before RememberedSettings reads it.
            QSettings raw(QString::fromStdString(folder.file("remembered.conf")), QSettings::IniFormat);
            raw.setValue(QStringLiteral("serial/comPort"), QString::fromLatin1(kept));
        }
        EXPECT_FALSE(nv::RememberedSettings(storeIn(folder)).comPortIndex()) << kept;
    }
}

TEST(RememberedSettings, APlaceOnNoScreenIsIgnored) {
    const QList<QRect> oneScreen{QRect(0, 0, 1920, 1080)};
    const QList<QRect> twoScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect saved;
        QList<QRect> screens;
        bool kept;
    };
    // The cases are worked against a 1920x1080 screen. At (1500,600) the window reaches x 2313,
    // but its top-left corner is on the screen, so it is kept. At (2200,100) it lies wholly past x
    // 1920, and it is kept only when a second screen covers x 1920 to 3200. At y -300 its top is
    // above the screen. At x -790 with width 813, only 23 pixels are left on screen. With no
    // screens, no place is kept.
    const Case cases[] = {
        {QRect(100, 100, 813, 645), oneScreen, true},
        {QRect(1500, 600, 813, 645), oneScreen, true},     // partly off, title bar still to hand
        {QRect(2200, 100, 813, 645), oneScreen, false},    // on a second screen since unplugged
        {QRect(2200, 100, 813, 645), twoScreens, true},
        {QRect(100, -300, 813, 645), oneScreen, false},    // title bar above the screen's top
        {QRect(-790, 100, 813, 645), oneScreen, false},    // all but a sliver off to the left
        {QRect(100, 100, 813, 645), {}, false},
    };
    for (const Case& c : cases) {
        const std::optional<QRect> place = nv::placeOnScreens(c.saved, c.screens);
        EXPECT_EQ(place.has_value(), c.kept) << c.saved.x() << "," << c.saved.y();
        if (place) {
            EXPECT_EQ(*place, c.saved);
        }
    }
}

} // namespace
