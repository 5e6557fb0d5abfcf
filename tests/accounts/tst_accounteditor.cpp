// The panel's state without a window: the mode a browse pick and its giving up leave, the
// unsaved work the questions of CANCELAR and of leaving an account rest on, and a save's
// code check, which must not take the panel's edits for unchanged.

#include "TestRegistry.h"

#include "accounts/AccountEditor.h"

#include <QTest>

using accounts::AccountEditor;
using Mode = AccountEditor::Mode;

Q_DECLARE_METATYPE(AccountEditor::Mode)

class TstAccountEditor : public QObject {
    Q_OBJECT

private slots:
    // A code picked in the browse is neither new nor read until it is checked; a deletion
    // asked for stays asked for, so the save routine still deletes.
    void browsePickLowersTheAccountKind_data()
    {
        QTest::addColumn<Mode>("antes");
        QTest::addColumn<Mode>("despues");
        QTest::newRow("new") << Mode::New << Mode::Idle;
        QTest::newRow("editing") << Mode::Editing << Mode::Idle;
        QTest::newRow("deleting") << Mode::Deleting << Mode::Deleting;
        QTest::newRow("idle") << Mode::Idle << Mode::Idle;
    }
    void browsePickLowersTheAccountKind()
    {
        QFETCH(Mode, antes);
        QFETCH(Mode, despues);
        AccountEditor e;
        switch (antes) {
        case Mode::New:
            e.startNew();
            break;
        case Mode::Editing:
            e.startEditing();
            break;
        case Mode::Deleting:
            e.startDeleting();
            break;
        case Mode::Idle:
            break;
        }
        e.forgetAccountKind();
        QCOMPARE(e.mode(), despues);
    }

    // Giving up the browse brings back the kind of the account the panel kept.
    void givenUpBrowseRestoresTheHeldAccount()
    {
        for (const bool nueva : {true, false}) {
            AccountEditor e;
            nueva ? e.startNew() : e.startEditing();
            e.setPanelEnabled(true);
            e.acceptCode(QStringLiteral("11010101"));
            e.forgetAccountKind();
            e.restoreHeldMode();
            QCOMPARE(e.mode(), nueva ? Mode::New : Mode::Editing);
            QVERIFY(e.editsHeldAccount());
            QVERIFY(e.holds(QStringLiteral("11010101")));
            QVERIFY(!e.holds(QStringLiteral("11010102")));
        }
    }

    // What counts as work no save keeps, step by step through an account's life.
    void unsavedWork()
    {
        AccountEditor e;
        QVERIFY(!e.hasUnsavedChanges());
        // A new account is unsaved once something is typed for it, before its code or after.
        e.startNew();
        e.acceptCode(QStringLiteral("11990101"));
        QVERIFY(e.entryInProgress());
        QVERIFY(!e.hasUnsavedChanges());
        e.markChanged();
        QVERIFY(e.hasUnsavedChanges());
        e.acceptCode(QStringLiteral("11990102"), true);
        QVERIFY(e.hasUnsavedChanges());
        e.giveUpChanges();
        QVERIFY(!e.hasUnsavedChanges());
        // An account read is unsaved once the user changes it.
        e.startEditing();
        e.acceptCode(QStringLiteral("11010101"));
        QVERIFY(!e.hasUnsavedChanges());
        e.markChanged();
        QVERIFY(e.hasUnsavedChanges());
        // A save that stopped ended the entry, not the unsaved work.
        e.endEntry();
        QVERIFY(!e.entryInProgress());
        QVERIFY(e.hasUnsavedChanges());
        // The reset leaves nothing.
        e.clear();
        QCOMPARE(e.mode(), Mode::Idle);
        QVERIFY(!e.hasUnsavedChanges());
        QVERIFY(e.heldCode().isEmpty());
    }

    // The code check a save runs accepts the code again without making it a fresh load.
    void saveCheckKeepsTheEdits()
    {
        AccountEditor e;
        e.startEditing();
        e.acceptCode(QStringLiteral("11010101"));
        e.markChanged();
        e.endEntry();
        {
            const AccountEditor::SavingScope grabando(e, true);
            QVERIFY(e.saving());
            e.acceptCode(QStringLiteral("11010101"));
            QVERIFY(e.entryInProgress());
            QVERIFY(e.hasUnsavedChanges());
            // Reloading the account during the save is not a save's check.
            const AccountEditor::SavingScope sinGrabar(e, false);
            e.acceptCode(QStringLiteral("11010101"));
            QVERIFY(!e.hasUnsavedChanges());
        }
        QVERIFY(!e.saving());
    }
};

PLANOR_GUILESS_TEST_CLASS(TstAccountEditor)
#include "tst_accounteditor.moc"
