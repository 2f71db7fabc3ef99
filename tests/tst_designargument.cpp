// A design named on the designer's command line is opened as "&Load" opens
// the file chosen in its dialog.
#include "app/application.h"
#include "app/configform.h"
#include "app/filepage.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace tlm;

namespace {
using test::kStartDesign;

// What can be observed once a design has been opened. Two of these are compared field by field, so
// a difference between the routes shows in the field it touched.
struct Outcome {
    bool opened = false;
    QStringList messages; // "title: text"
    QByteArray list;      // what "S&ave" would write afterwards
    QString memo;
    QString dialogFile;
};

QStringList messageLines(const ScriptedDialogs& d)
{
    QStringList lines;
    for (const MessageRequest& m : d.messages())
        lines << m.title + QStringLiteral(": ") + m.text;
    return lines;
}

Outcome finish(TConfigForm& form, ScriptedDialogs& dialogs, bool opened)
{
    Outcome o;
    o.opened = opened;
    o.messages = messageLines(dialogs);
    o.memo = test::child<QPlainTextEdit>(form.filePage(), "Memo")->toPlainText();
    form.CreateFileList();
    o.list = form.designList().toBytes();
    // What the open dialog keeps: the name "&Load"'s next run starts with.
    dialogs.queueCancel();
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    o.dialogFile =
        dialogs.fileDialogs().isEmpty() ? QString() : dialogs.fileDialogs().last().fileName;
    return o;
}
} // namespace

class TestDesignArgument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAsLoadDoes_data();
    void opensAsLoadDoes();
    void relativeNameIsTakenFromTheCurrentFolder();
};

void TestDesignArgument::opensAsLoadDoes_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message");

    QByteArray wide = kStartDesign;
    test::setKey(wide, "HSize", "640");
    QTest::addRow("plain design") << wide << true << true << QString();
    QByteArray noInteger = kStartDesign;
    noInteger.replace("VSize=240\r\n", "");
    QTest::addRow("missing integer")
        << noInteger << true << false << "Tessaloom 1.3: '' is not a valid integer value.";
    QTest::addRow("missing file") << QByteArray() << false << false
                                  << "Tessaloom 1.3: Cannot open file %1.";
}

void TestDesignArgument::opensAsLoadDoes()
{
    QFETCH(QByteArray, design);
    QFETCH(bool, exists);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    test::TestEnvironment env;
    const QString path = env.file(QStringLiteral("design.tlm"));
    if (exists)
        QVERIFY(test::writeFile(path, design));
    message = message.arg(path);

    Outcome viaLoad;
    {
        ScopedScriptedDialogs dialogs;
        TConfigForm form;
        form.show();
        dialogs->queueFile(path);
        test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
        viaLoad = finish(form, *dialogs, true);
    }
    Outcome viaArgument;
    {
        ScopedScriptedDialogs dialogs;
        TConfigForm form;
        form.show();
        const bool result = openDesignArgument(form, path);
        QVERIFY(dialogs->fileDialogs().isEmpty());
        viaArgument = finish(form, *dialogs, result);
    }

    QCOMPARE(viaArgument.opened, opened);
    QCOMPARE(viaArgument.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(viaArgument.messages, viaLoad.messages);
    QCOMPARE(viaArgument.list, viaLoad.list);
    QCOMPARE(viaArgument.memo, viaLoad.memo);
    QCOMPARE(viaArgument.dialogFile, viaLoad.dialogFile);
    QCOMPARE(viaArgument.dialogFile, path);
    if (opened)
        QCOMPARE(viaArgument.memo.toLatin1() + '\n', QByteArray(design).replace("\r\n", "\n"));
}

void TestDesignArgument::relativeNameIsTakenFromTheCurrentFolder()
{
    test::TestEnvironment env;
    QByteArray design = kStartDesign;
    test::setKey(design, "Pos", "5");
    QVERIFY(test::writeFile(env.file(QStringLiteral("here.tlm")), design));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.path()));
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    const bool opened = openDesignArgument(form, QStringLiteral("here.tlm"));
    QDir::setCurrent(before);
    QVERIFY(opened);
    const Outcome outcome = finish(form, *dialogs, opened);
    QCOMPARE(outcome.messages, QStringList());
    // The open dialog holds the full name, as after a "&Load".
    QCOMPARE(outcome.dialogFile, QDir(env.path()).absoluteFilePath("here.tlm"));
    QCOMPARE(outcome.list, design);
}

QTEST_MAIN(TestDesignArgument)
#include "tst_designargument.moc"
