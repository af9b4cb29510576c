// Finding the serial port on which the scale answers, with the scale
// simulator on a pseudo-terminal and the item's port stored in the database.
#include "devices/deteccao_balanca.h"
#include "support/pty_pair.h"
#include "simulador.h"
#include "support/bound_data_module.h"
#include "support/dialog_recorder.h"
#include "support/test_database.h"

#include <QProcess>
#include <QSerialPort>
#include <gtest/gtest.h>

namespace {

class DeteccaoBalanca : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.pronto()) << qPrintable(pty.erro());
        banco.exec(QStringLiteral(
            "insert into talvo_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao) "
            "values (9100, 1, 'DETECCAO');"
            "insert into talvo_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, porta, "
            "detectar_porta_serial) values (9101, 9100, 'COM1', 1);"));
        parametros.Parametrizado = true;
        parametros.PortaComunicacao = QStringLiteral("COM1");
        parametros.detectar_porta_serial = 1;
        parametros.id_parametro_balanca_item = 9101.0;
    }

    void TearDown() override
    {
        simulador.kill();
        simulador.waitForFinished(3000);
        banco.exec(QStringLiteral("delete from talvo_pcp.parametro_balanca_item where id_parametro_balanca = 9100;"
                                  "delete from talvo_pcp.parametro_balanca where id_parametro_balanca = 9100;"));
    }

    void iniciarBalanca()
    {
        simulador.start(Simulador("talvo-scale-sim"),
                        {pty.outraPonta(), QStringLiteral("--interval"), QStringLiteral("5")});
        ASSERT_TRUE(simulador.waitForStarted(5000));
    }

    QString portaGravada() { return banco.scalar(QStringLiteral(
        "select porta from talvo_pcp.parametro_balanca_item where id_parametro_balanca_item = 9101")); }

    testsupport::Connection banco;
    BoundDataModule dm;
    DialogRecorder dialogos;
    PtyPair pty;
    QProcess simulador;
    TParametrizacaoPeriferico parametros;
};

} // namespace

TEST_F(DeteccaoBalanca, StoresThePortOnWhichTheScaleAnswers)
{
    iniciarBalanca();
    QSerialPort porta;
    porta.setPortName(pty.ponta());

    DetectarPortaBalanca(parametros, porta);

    EXPECT_TRUE(porta.isOpen());
    EXPECT_EQ(porta.portName(), pty.ponta());
    EXPECT_EQ(portaGravada(), pty.ponta());
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}

TEST_F(DeteccaoBalanca, AScaleOnItsConfiguredPortStoresNothing)
{
    iniciarBalanca();
    parametros.PortaComunicacao = pty.ponta();
    QSerialPort porta;
    porta.setPortName(pty.ponta());

    DetectarPortaBalanca(parametros, porta);

    EXPECT_EQ(portaGravada(), QStringLiteral("COM1"));
    EXPECT_TRUE(dialogos.dialogs.isEmpty());
}

TEST_F(DeteccaoBalanca, OnlyWhenTheItemAsksForIt)
{
    iniciarBalanca();
    parametros.detectar_porta_serial = 0;
    QSerialPort porta;
    porta.setPortName(pty.ponta());

    DetectarPortaBalanca(parametros, porta);

    EXPECT_FALSE(porta.isOpen());
    EXPECT_EQ(portaGravada(), QStringLiteral("COM1"));
}

TEST_F(DeteccaoBalanca, ASilentScaleIsReported)
{
    // The pair exists but nothing writes to it; the machine's own serial
    // ports are probed after it.
    QSerialPort porta;
    porta.setPortName(pty.ponta());

    DetectarPortaBalanca(parametros, porta);

    ASSERT_EQ(dialogos.dialogs.size(), 1);
    EXPECT_EQ(dialogos.dialogs[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(dialogos.dialogs[0].text,
              QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                             "Estação de Trabalho!!"));
    EXPECT_EQ(portaGravada(), QStringLiteral("COM1"));
}

TEST_F(DeteccaoBalanca, ReadingAPortThatCannotOpenGivesNothing)
{
    QSerialPort porta;
    EXPECT_TRUE(LerPortaSerial(porta, QStringLiteral("/dev/nao-existe-0")).isEmpty());
    EXPECT_FALSE(porta.isOpen());
}
