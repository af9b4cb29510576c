#include "host/mensagem_padrao.h"
#include "platform/error_sound.h"
#include "support/dialog_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StandardMessage, ShowsTheTrimmedTextWithItsSoundFlag)
{
    DialogRecorder recorder;
    MostraMensagemPadrao(QStringLiteral("   Impressora sem papel.  \n"), 24, true);
    MostraMensagemPadrao(QStringLiteral("Etiqueta impressa"), 12, false);
    ASSERT_EQ(recorder.dialogs.size(), 2);
    EXPECT_EQ(recorder.dialogs[0].kind, QStringLiteral("message"));
    EXPECT_EQ(recorder.dialogs[0].caption, QStringLiteral("Mensagem"));
    EXPECT_EQ(recorder.dialogs[0].text, QStringLiteral("Impressora sem papel."));
    EXPECT_TRUE(recorder.dialogs[0].sound);
    EXPECT_FALSE(recorder.dialogs[1].sound);
}

TEST(StandardMessage, EnterClosesAndThereIsNoCloseBox)
{
    TF_MensagemPadrao form;
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.btnOk->isDefault());
    form.btnSim->hide();
    form.btnNao->hide();
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Acknowledge-only: Esc leaves the message up.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(ErrorSound, BeepsWithoutTheFilePlaysWithIt)
{
    EXPECT_EQ(platform::playErrorSound(QStringLiteral("/nonexistent/Erro.wav")), platform::ErrorSound::Beeped);
    EXPECT_EQ(platform::playErrorSound(QString()), platform::ErrorSound::Beeped);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("Erro.wav"));
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");  // unplayable: the failure must be ignored
    file.close();
    EXPECT_EQ(platform::playErrorSound(wav), platform::ErrorSound::Played);
}

} // namespace
