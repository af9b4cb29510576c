#include "label_fixture.h"
#include "private_cups.h"

#include "labels/arquivo_impressao.h"
#include "labels/codigo_pagina.h"
#include "labels/gera_etiqueta_testeira.h"
#include "labels/impressora_cups.h"
#include "labels/processo_etiqueta.h"
#include "support/limite_arquivo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Layout 20 prints two rows of its data statement in three registers: an
// opening command, the description padded to 25 characters between two
// trimmed constants (a fixed register), and the weight with a decimal comma.
// Its statement names its columns unquoted, as stored layouts do.
class FieldLayout : public LabelTest {
protected:
    FieldLayout()
    {
        fixture.exec(QStringLiteral("truncate talvo_ven.layout_exp_registro, talvo_ven.layout_exp_campo"));
        addLayout(20, QStringLiteral("select d.descricao, :PESO_LIQUIDO peso, :NUMERO_CAIXA caixa "
                                     "from (values (1, 'Açougue Pé-de-Galinha'), (2, 'Segunda')) d(n, descricao) "
                                     "where :CODIGO_PRODUTO = 'P-1' order by d.n"));
        addRegister(20, 1, 0, {{"C", "", "", "^XA", false}});
        addRegister(20, 2, 1,
                    {{"C", "", "", "^FD", true}, {"V", "", "25", "DESCRICAO", false}, {"C", "", "", "^FS", true}});
        addRegister(20, 3, 0, {{"V", "990D000", "", "PESO", true}, {"C", "", "", " kg", false}});
        request.imprimeTesteira = true;
        request.portaImpressora = port();
        request.idLayoutImpressao = 20;
        request.pesoLiquido = 18.45;
        request.codigoProduto = QStringLiteral("P-1");
        request.numeroCaixa = QStringLiteral("C-%1").arg(QCoreApplication::applicationPid());
        request.qtdEtiquetas = 1;
    }

    struct Field {
        const char *tipo;
        const char *formato;
        const char *tamanho;
        const char *conteudo;
        bool elimina;
    };

    void addLayout(int id, const QString &sql, int ativo = 1)
    {
        fixture.exec(QStringLiteral("insert into talvo_ven.layout_exp (id_layout_exp, descricao, sql, ativo, "
                                    "novo_layout) values (%1, 'Campo %1', '%2', %3, null)")
                         .arg(id)
                         .arg(QString(sql).replace(QLatin1Char('\''), QStringLiteral("''")))
                         .arg(ativo));
    }

    void addRegister(int layout, int ordem, int fixo, const std::vector<Field> &fields)
    {
        const int registro = layout * 100 + ordem;
        fixture.exec(QStringLiteral("insert into talvo_ven.layout_exp_registro (id_layout_exp_registro, "
                                    "id_layout_exp, ordem, fixo) values (%1, %2, %3, %4)")
                         .arg(registro)
                         .arg(layout)
                         .arg(ordem)
                         .arg(fixo));
        int n = 0;
        for (const Field &f : fields) {
            ++n;
            fixture.exec(QStringLiteral("insert into talvo_ven.layout_exp_campo (id_layout_exp_campo, "
                                        "id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, "
                                        "elimina_espaco_vazio) values (%1, %2, %3, '%4', nullif('%5', ''), "
                                        "nullif('%6', '')::numeric, '%7', %8)")
                             .arg(registro * 10 + n)
                             .arg(registro)
                             .arg(n)
                             .arg(QLatin1String(f.tipo), QLatin1String(f.formato), QLatin1String(f.tamanho),
                                  QString::fromUtf8(f.conteudo))
                             .arg(f.elimina ? 1 : 0));
        }
    }

    bool run()
    {
        auto processo = TGeraEtiquetaTesteira::CriarEtq(request, false);
        processo->aguardar();
        return processo->etiquetasProduzidas();
    }

    QString workFile() const
    {
        return PastaImpressao() + QStringLiteral("etiqueta_") + request.numeroCaixa;
    }

    TEtiqueta request;
};

const QString Lines = QStringLiteral("^XA\r\n^FDAçougue Pé-de-Galinha    ^FS\r\n18,450 kg\r\n"
                                     "^XA\r\n^FDSegunda                  ^FS\r\n18,450 kg\r\n");

TEST_F(FieldLayout, PrintFileGoesToTheQueueUnchanged)
{
    PrivateCups cups;
    if (!cups.problem().isEmpty())
        GTEST_SKIP() << qPrintable(cups.problem());
    request.usaSpoolImpressora = true;
    EXPECT_TRUE(run());
    // Three lines per data row, in the workstation's code page, on the
    // current printer (the process keeps the one chosen last).
    EXPECT_EQ(cups.take(ImpressoraAtual()), ParaCodigoPagina(Lines));
    EXPECT_FALSE(QFile::exists(workFile()));
    EXPECT_EQ(usesOf(20), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FieldLayout, PortsGetTheLinesJoined)
{
    const QByteArray joined = ParaCodigoPagina(QString(Lines).remove(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(run());
    EXPECT_EQ(read(), joined);

    LabelSink sink;
    request.portaImpressora = sink.url();
    EXPECT_TRUE(run());
    EXPECT_EQ(sink.waitForJobs(1), joined);
    EXPECT_FALSE(QFile::exists(workFile()));
    EXPECT_TRUE(messages().isEmpty());
}

// The name is held by a file of another run: this run's label gets the name
// with the time, and the other's file is neither overwritten nor deleted.
TEST_F(FieldLayout, PrintFileNameHeldByAnotherRunIsLeftToIt)
{
    TArquivoImpressao outra(PastaImpressao(), request.numeroCaixa);
    outra.escrever("outra etiqueta\r\n");
    outra.fechar();
    ASSERT_EQ(outra.nome(), workFile());
    EXPECT_TRUE(run());
    EXPECT_EQ(read(), ParaCodigoPagina(QString(Lines).remove(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QFile kept(outra.nome());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "outra etiqueta\r\n");
    EXPECT_EQ(QDir(PastaImpressao()).entryList({QStringLiteral("etiqueta_") + request.numeroCaixa + QStringLiteral("*")}),
              QStringList{QStringLiteral("etiqueta_") + request.numeroCaixa});
}

// The station hands over a null similar-product sequence; it binds null, an
// unassigned one binds 0.
TEST_F(FieldLayout, SimilarProductSequenceBindsAsGiven)
{
    addLayout(26, QStringLiteral("select coalesce(cast(:SEQUENCIAL_PRODUTO_SIMILAR as text), 'nulo') descricao"));
    addRegister(26, 1, 0, {{"V", "", "", "DESCRICAO", false}});
    request.idLayoutImpressao = 26;
    const struct {
        QVariant sequencial;
        QByteArray printed;
    } cases[] = {
        {QVariant::fromValue(nullptr), "nulo\r\n"},
        {QVariant(), "0\r\n"},
        {QVariant(7.0), "7\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed.constData());
        QFile::remove(port());
        request.sequencialProdutoSimilar = c.sequencial;
        EXPECT_TRUE(run());
        EXPECT_EQ(read(), c.printed);
        EXPECT_TRUE(messages().isEmpty());
    }
}

TEST_F(FieldLayout, DecodedTextFieldSendsOneTextToThePort)
{
    // UTF-16LE hexadecimal of "AÇ".
    addLayout(23, QStringLiteral("select '4100C700' texto, 'x' resto"));
    addRegister(23, 1, 0, {{"C", "", "", "^XA^FD", false}, {"U", "", "", "TEXTO", false}});
    addRegister(23, 2, 0, {{"C", "", "", "^FS^XZ", false}});
    request.idLayoutImpressao = 23;
    // Straight to the port even when the queue is asked for.
    request.usaSpoolImpressora = true;
    EXPECT_TRUE(run());
    EXPECT_EQ(read(), QStringLiteral("^XA^FDAÇ^FS^XZ\r\n").toUtf8());
    EXPECT_FALSE(QFile::exists(workFile()));
}

TEST_F(FieldLayout, LayoutWithoutFieldsWritesOneEmptyLinePerRow)
{
    addLayout(24, QStringLiteral("select 1 a union all select 2"));
    request.idLayoutImpressao = 24;
    request.usaSpoolImpressora = false;
    // Two empty lines joined: nothing to send, and that is no failure.
    EXPECT_TRUE(run());
    EXPECT_FALSE(QFile::exists(port()));
}

// Each failure shows its message, cancels the label's lot entry with its
// reason and leaves the box without a label, which the caller is told.
TEST_F(FieldLayout, FailuresCancelTheLotEntryWithTheirReason)
{
    addLayout(21, QStringLiteral("select 'x' descricao where :NUMERO_CAIXA = 'nenhuma'"));
    addRegister(21, 1, 0, {{"V", "", "", "DESCRICAO", false}});
    addLayout(22, QStringLiteral("select 1 a"), 0);
    addRegister(22, 1, 0, {{"V", "", "", "NAO_EXISTE", false}});
    addLayout(25, QStringLiteral("select 1 a"));
    addRegister(25, 1, 0, {{"V", "", "", "NAO_EXISTE", false}});
    addLayout(27, QStringLiteral("select repeat('x', 1000) linha from generate_series(1, 100)"));
    addRegister(27, 1, 0, {{"V", "", "", "LINHA", false}});
    addLayout(28, QStringLiteral("select 'x' descricao where :NAO_EXISTE = 1"));
    addRegister(28, 1, 0, {{"V", "", "", "DESCRICAO", false}});
    addLayout(29, QStringLiteral("select '4100' texto"));
    addRegister(29, 1, 0, {{"U", "", "", "TEXTO", false}});
    // A layout may only read, whatever the functions it calls would do.
    fixture.exec(QStringLiteral("create table public.escrita_campo_a_campo (n int); "
                                "create function public.escreve_campo_a_campo() returns int language sql "
                                "as 'insert into public.escrita_campo_a_campo values (1) returning n'"));
    addLayout(30, QStringLiteral("select public.escreve_campo_a_campo() a"));
    addRegister(30, 1, 0, {{"V", "", "", "A", false}});
    const QString readOnly = QStringLiteral("cannot execute INSERT in a read-only transaction");
    const QString box = request.numeroCaixa;
    const QString rendering = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r");
    const QString notWritten = QStringLiteral("Não foi possível gravar o arquivo de impressão ") + workFile() +
                               QStringLiteral(": ") + qt_error_string(EFBIG);
    const QString noPort = QStringLiteral("Problemas ao abrir conexão com a porta ") +
                           port(QStringLiteral("sem-pasta/printer.out")) + QStringLiteral(" da impressora !");
    const struct {
        const char *story;
        int layout;
        QString port;
        QStringList messages;
        QString reason;
        // Bytes the print file may take; 0 for no limit.
        rlim_t fileSize = 0;
    } cases[] = {
        {"no row", 21, port(),
         {QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (21) ! Parametros: NUMERO_CAIXA = ") +
          box + QStringLiteral("\rTotal parametros: 1")},
         QStringLiteral("02-Etiqueta não impressa")},
        {"inactive", 22, port(),
         {QStringLiteral("O Layout Informado(22) encontra-se inativo! Por favor, verifique!"),
          rendering + QStringLiteral("22 - Campo 22!\r\rOperation aborted")},
         QStringLiteral("03-") + rendering + QStringLiteral("22 - Campo 22!\r\rOperation aborted")},
        {"unknown column", 25, port(),
         {rendering + QStringLiteral("25 - Campo 25!\r\rCampo 'NAO_EXISTE' não encontrado no SQL do Layout de "
                                     "Impressão.")},
         QStringLiteral("03-") + rendering},
        {"printer fails", 20, port(QStringLiteral("sem-pasta/printer.out")),
         {QStringLiteral("Problemas ao abrir a porta ") + port(QStringLiteral("sem-pasta/printer.out")) +
          QStringLiteral(" da impressora !")},
         QStringLiteral("04-Falha na impressão")},
        {"parameter nobody gives", 28, port(),
         {rendering + QStringLiteral("28 - Campo 28!\r\rParâmetro \"NAO_EXISTE\" sem valor.")},
         QStringLiteral("03-") + rendering + QStringLiteral("28 - Campo 28!\r\rParâmetro \"NAO_EXISTE\" sem valor.")},
        // The label fills the print file's room while its lines are written.
        {"print file write fails", 27, port(), {rendering + QStringLiteral("27 - Campo 27!\r\r") + notWritten},
         QStringLiteral("03-") + rendering + QStringLiteral("27 - Campo 27!\r\r") + notWritten, 100},
        // A small label's bytes only reach the file as it is closed.
        {"print file close fails", 20, port(), {rendering + QStringLiteral("20 - Campo 20!\r\r") + notWritten},
         QStringLiteral("03-") + rendering + QStringLiteral("20 - Campo 20!\r\r") + notWritten, 10},
        {"layout statement writes", 30, port(), {rendering + QStringLiteral("30 - Campo 30!\r\r") + readOnly},
         QStringLiteral("03-") + rendering + QStringLiteral("30 - Campo 30!\r\r") + readOnly},
        {"decoded label's port fails", 29, port(QStringLiteral("sem-pasta/printer.out")), {noPort},
         QStringLiteral("04-Falha na impressão")},
    };
    request.geraLoteEntrada = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.story);
        recorder.dialogs.clear();
        fixture.exec(QStringLiteral("truncate talvo_pcp.lote_entrada, talvo_pcp.lote_entrada_nao_impresso, talvo_pcp.pedido_etiqueta_caixa"));
        request.idLayoutImpressao = c.layout;
        request.portaImpressora = c.port;
        {
            std::optional<testsupport::LimiteArquivo> limit;
            if (c.fileSize != 0)
                limit.emplace(c.fileSize);
            EXPECT_FALSE(run());
        }
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada")), QStringLiteral("0"));
        const QString reasons = fixture.scalar(
            QStringLiteral("select string_agg(motivo, '|') from talvo_pcp.lote_entrada_nao_impresso"));
        EXPECT_TRUE(reasons.startsWith(c.reason)) << qPrintable(reasons);
        EXPECT_FALSE(reasons.contains(QLatin1Char('|')));
        EXPECT_FALSE(QFile::exists(workFile()));
        EXPECT_FALSE(QFile::exists(c.port));
        EXPECT_EQ(usesOf(c.layout), 1);
        fixture.exec(QStringLiteral("truncate public.uso_layout"));
    }
    EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from public.escrita_campo_a_campo")), QStringLiteral("0"));
}

TEST_F(FieldLayout, SlaughterRecordIsMarkedAlsoForAFailedLabel)
{
    fixture.exec(QStringLiteral("insert into talvo_pec.registro_abate (id_registro_abate, codigo_empresa, data_abate, "
                                "cracha) values (1, 3, date '2024-05-10', '1234-A')"));
    request.setaImpressaoClassificacaoFinalRastreabilidade = true;
    request.cracha = QStringLiteral("1234-B");
    request.dataAbate = QDateTime(QDate(2024, 5, 10), QTime(0, 0));
    request.codigoEmpresa = 3;
    request.codigoProduto = QStringLiteral("outro");
    EXPECT_FALSE(run());
    EXPECT_EQ(fixture.scalar(QStringLiteral("select imprimiu from talvo_pec.registro_abate")), QStringLiteral("1"));
}

// The work folder belongs to the station's user alone; any other folder in
// its place stops the label before its print file is written.
class PrivateWorkFolder : public FieldLayout {
protected:
    PrivateWorkFolder() : m_before(qgetenv("XDG_RUNTIME_DIR")), m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(session.path()));
        request.geraLoteEntrada = true;
    }
    ~PrivateWorkFolder() override
    {
        if (m_wasSet)
            qputenv("XDG_RUNTIME_DIR", m_before);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    void expectRefused(const QString &why)
    {
        fixture.exec(QStringLiteral("truncate talvo_pcp.lote_entrada, talvo_pcp.lote_entrada_nao_impresso, talvo_pcp.pedido_etiqueta_caixa"));
        recorder.dialogs.clear();
        const QString message = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r20 - "
                                               "Campo 20!\r\rA pasta de trabalho ") +
                                workFolder + why + QStringLiteral("; os arquivos de impressão não são gravados nela.");
        EXPECT_FALSE(run());
        EXPECT_EQ(messages(), QStringList{message});
        EXPECT_EQ(fixture.scalar(QStringLiteral("select count(*) from talvo_pcp.lote_entrada")), QStringLiteral("0"));
        EXPECT_EQ(fixture.scalar(QStringLiteral("select string_agg(motivo, '|') from "
                                                "talvo_pcp.lote_entrada_nao_impresso")),
                  QStringLiteral("03-") + message);
        EXPECT_FALSE(QFile::exists(port()));
    }

    QTemporaryDir session;
    const QString workFolder = session.filePath(QStringLiteral("talvo"));

private:
    QByteArray m_before;
    bool m_wasSet;
};

TEST_F(PrivateWorkFolder, IsMadeForTheUserAlone)
{
    EXPECT_TRUE(run());
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(workFolder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_FALSE(read().isEmpty());
}

TEST_F(PrivateWorkFolder, OneOthersCanReachIsRefused)
{
    QTemporaryDir elsewhere;
    const QByteArray path = QFile::encodeName(workFolder);
    const struct {
        const char *story;
        std::function<void()> place;
        QString why;
    } cases[] = {
        {"open to others",
         [&] {
             mkdir(path.constData(), 0700);
             chmod(path.constData(), 0755);
         },
         QStringLiteral(" está aberta a outros usuários (permissões 0755)")},
        {"a link to another folder", [&] { symlink(QFile::encodeName(elsewhere.path()).constData(), path.constData()); },
         QStringLiteral(" não é uma pasta")},
        {"a file", [&] { QFile(workFolder).open(QIODevice::WriteOnly); }, QStringLiteral(" não é uma pasta")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.story);
        c.place();
        expectRefused(c.why);
        if (QFileInfo(workFolder).isDir() && !QFileInfo(workFolder).isSymLink())
            QDir(workFolder).removeRecursively();
        else
            QFile::remove(workFolder);
    }
}

TEST_F(PrivateWorkFolder, AnotherUsersFolderIsRefused)
{
    const QByteArray path = QFile::encodeName(workFolder);
    const uid_t nobody = 65534;
    ASSERT_EQ(mkdir(path.constData(), 0700), 0);
    if (chown(path.constData(), nobody, nobody) != 0)
        GTEST_SKIP() << "only root can hand a folder to another user";
    expectRefused(QStringLiteral(" pertence a outro usuário (uid %1)").arg(nobody));
}

} // namespace
