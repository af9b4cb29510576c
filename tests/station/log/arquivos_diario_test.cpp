// The journal's files in a state folder several stations and accounts of one
// computer share: each station and line has its own journal, named so that
// no station name can reach outside the folder; nothing is read or written
// through a link someone left in the folder; files are private, or usable by
// the group in the package's shared (set-group-ID) folder; and a journal is
// claimed by one process at a time.
#include "station/log/diario_producao.h"
#include "station/log/posse_diario.h"
#include "support/trava_de_outro_processo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

RegistroProducaoAutomatica registro(const QString &stringPlc)
{
    RegistroProducaoAutomatica r;
    r.dataCriacao = QDateTime(QDate(2001, 3, 4), QTime(10, 0, 0));
    r.idLinhaProducao = 102;
    r.stringPlc = stringPlc;
    r.mensagemErro = QStringLiteral("ERROR_9999: Erro geral-teste");
    return r;
}

mode_t modo(const QString &caminho)
{
    struct stat estado {};
    EXPECT_EQ(::lstat(QFile::encodeName(caminho).constData(), &estado), 0) << qPrintable(caminho);
    return estado.st_mode & 07777;
}

TEST(ArquivosDiario, NomeDeCadaEstacaoELinhaFicaNaPastaESemColisao)
{
    const struct {
        const char *estacao;
        int linha;
        const char *nome;
    } casos[] = {
        {"ESTACAO-DEMO", 102, "producao_automatica-ESTACAO-DEMO-linha102.diario"},
        {"ESTACAO-DEMO", 103, "producao_automatica-ESTACAO-DEMO-linha103.diario"},
        {"../../etc/passwd", 1, "producao_automatica-%2E%2E%2F%2E%2E%2Fetc%2Fpasswd-linha1.diario"},
        {".oculta", 1, "producao_automatica-%2Eoculta-linha1.diario"},
        {"A.B", 1, "producao_automatica-A%2EB-linha1.diario"},
        {"A_B", 1, "producao_automatica-A_B-linha1.diario"},
        {"A%2EB", 1, "producao_automatica-A%252EB-linha1.diario"},
        {"Balança 2", 0, "producao_automatica-Balan%C3%A7a%202-linha0.diario"},
        {"", 5, "producao_automatica--linha5.diario"},
    };
    QSet<QString> nomes;
    for (const auto &c : casos) {
        const QString nome = TDiarioProducao::nomeDoArquivo(QString::fromUtf8(c.estacao), c.linha);
        EXPECT_EQ(nome, QString::fromLatin1(c.nome)) << c.estacao << " -> " << qPrintable(nome);
        EXPECT_FALSE(nome.contains(QLatin1Char('/'))) << c.estacao;
        nomes.insert(nome);
    }
    EXPECT_EQ(nomes.size(), int(std::size(casos)));
}

TEST(ArquivosDiario, LinkNoLugarDoDiarioNaoELidoNemGravado)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Another member of the folder's group put a link where the journal goes.
    QFile alheio(pasta.filePath(QStringLiteral("alheio.txt")));
    ASSERT_TRUE(alheio.open(QIODevice::WriteOnly));
    alheio.write("segredo de outra conta\n");
    alheio.close();
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica-A-linha1.diario")));
    ASSERT_TRUE(QFile::link(alheio.fileName(), diario.caminho()));

    EXPECT_THROW(diario.preparar(), std::runtime_error);
    EXPECT_THROW(diario.acrescentar(registro(QStringLiteral("CAIXA"))), std::runtime_error);
    QStringList separadas;
    QString naoSeparadas;
    EXPECT_THROW(diario.registros(separadas, naoSeparadas), std::runtime_error);
    EXPECT_THROW(diario.separar(), std::runtime_error);
    EXPECT_EQ(diario.quantidade(), 0);
    ASSERT_TRUE(alheio.open(QIODevice::ReadOnly));
    EXPECT_EQ(alheio.readAll(), QByteArray("segredo de outra conta\n"));
    EXPECT_FALSE(QFileInfo::exists(diario.caminho() + QStringLiteral(".separado")));
}

TEST(ArquivosDiario, LinksNoLugarDosArquivosAuxiliaresNaoSaoSeguidos)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString alvo = pasta.filePath(QStringLiteral("alvo.txt"));
    TDiarioProducao diario(pasta.filePath(QStringLiteral("producao_automatica-A-linha1.diario")));
    diario.acrescentar(registro(QStringLiteral("BOA")));
    {
        QFile arquivo(diario.caminho());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Append));
        arquivo.write("ilegivel\n");
    }
    // A link as ".novo": the rewrite makes its own file and leaves the
    // link's target alone.
    ASSERT_TRUE(QFile::link(alvo, diario.caminho() + QStringLiteral(".novo")));
    QStringList separadas;
    QString naoSeparadas;
    const QList<RegistroProducaoAutomatica> lidos = diario.registros(separadas, naoSeparadas);
    ASSERT_EQ(lidos.size(), 1);
    EXPECT_EQ(separadas.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(alvo));
    EXPECT_EQ(diario.quantidade(), 1);

    // A link as ".separado": setting a row aside refuses to write through it.
    const QString separado = diario.caminho() + QStringLiteral(".separado");
    ASSERT_TRUE(QFile::remove(separado));
    ASSERT_TRUE(QFile::link(alvo, separado));
    EXPECT_THROW(diario.separar(), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(alvo));
    EXPECT_EQ(diario.quantidade(), 1);
}

TEST(ArquivosDiario, ArquivosPrivadosOuDoGrupoNaPastaCompartilhada)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const struct {
        const char *pasta;
        mode_t modoPasta;
        mode_t esperado;
    } casos[] = {{"propria", 0700, 0600}, {"compartilhada", 02770, 0660}};
    const mode_t umaskAntes = ::umask(022);
    for (const auto &c : casos) {
        const QString pasta = raiz.filePath(QString::fromLatin1(c.pasta));
        ASSERT_TRUE(QDir().mkdir(pasta));
        ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), c.modoPasta), 0);
        ASSERT_EQ(modo(pasta), c.modoPasta) << "this file system keeps no set-group-ID on folders";
        // A ".separado" an older release left readable by all is brought in line.
        TDiarioProducao diario(QDir(pasta).filePath(QStringLiteral("producao_automatica-A-linha1.diario")));
        QFile antigo(diario.caminho() + QStringLiteral(".separado"));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.close();
        ASSERT_EQ(::chmod(QFile::encodeName(antigo.fileName()).constData(), 0644), 0);

        diario.acrescentar(registro(QStringLiteral("BOA")));
        diario.separar();
        const TPosseDiario posse(diario.caminho());
        for (const QString &sufixo : {QString(), QStringLiteral(".separado"), QStringLiteral(".trava")})
            EXPECT_EQ(modo(diario.caminho() + sufixo), c.esperado) << c.pasta << qPrintable(sufixo);
    }
    ::umask(umaskAntes);
}

TEST(ArquivosDiario, UmProcessoPorDiario)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString a = pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("A"), 102));
    const QString b = pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("B"), 102));
    {
        // A run still ending and the next run of the same process share it.
        const TPosseDiario primeira(a);
        EXPECT_NO_THROW(TPosseDiario seguinte(a));
    }
    TravaDeOutroProcesso outro(a + QStringLiteral(".trava"));
    ASSERT_TRUE(outro.tomada);
    EXPECT_THROW(TPosseDiario segunda(a), DiarioEmUso);
    // Another station of the computer is not held up.
    EXPECT_NO_THROW(TPosseDiario outra(b));
    outro.soltar();
    const TPosseDiario depois(a);
    // Rewriting the journal does not drop the claim.
    TDiarioProducao diario(a);
    diario.acrescentar(registro(QStringLiteral("CAIXA")));
    diario.esvaziar();
    EXPECT_NE(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), a + QStringLiteral(".trava"), QStringLiteral("true")}), 0);
}

// A claim that cannot be taken for a reason other than another process
// holding it is a failure with that reason, never a run left unclaimed.
TEST(ArquivosDiario, PosseQueNaoSePodeTomarFalhaComSeuMotivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString diario = pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("A"), 102));
    const QString trava = diario + QStringLiteral(".trava");
    const QString alheio = pasta.filePath(QStringLiteral("alheio"));
    const struct {
        const char *caso;
        std::function<bool()> preparar;
        int erro;
    } casos[] = {
        {"link", [&] { return QFile::link(alheio, trava); }, ELOOP},
        {"fifo", [&] { return ::mkfifo(QFile::encodeName(trava).constData(), 0600) == 0; }, EINVAL},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(trava);
        ASSERT_TRUE(c.preparar());
        try {
            const TPosseDiario posse(diario);
            ADD_FAILURE() << "claimed through " << c.caso;
        } catch (const DiarioEmUso &) {
            ADD_FAILURE() << "said to be in use";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QString::fromLocal8Bit(std::strerror(c.erro)))) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(trava)) << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(alheio));
    }

    // Another account's private lock file, met by an ordinary account.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's file needs root to be made";
    QFile::remove(trava);
    ASSERT_EQ(::mkdir(QFile::encodeName(pasta.filePath(QStringLiteral("comum"))).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.filePath(QStringLiteral("comum"))).constData(), 0777), 0);
    const QString diarioComum = pasta.filePath(QStringLiteral("comum/") + TDiarioProducao::nomeDoArquivo(QStringLiteral("A"), 102));
    {
        QFile daRaiz(diarioComum + QStringLiteral(".trava"));
        ASSERT_TRUE(daRaiz.open(QIODevice::WriteOnly));
        daRaiz.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const pid_t filho = ::fork();
    if (filho == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        try {
            const TPosseDiario posse(diarioComum);
        } catch (const DiarioEmUso &) {
            ::_exit(4);
        } catch (const std::runtime_error &e) {
            ::_exit(QString::fromUtf8(e.what()).endsWith(QString::fromLocal8Bit(std::strerror(EACCES))) ? 0 : 5);
        }
        ::_exit(6);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "3: no other account, 4: said in use, 5: another reason, 6: claimed";
}

// A lock file removed and made anew by another process while a run holds
// the journal: the run finds out before it writes, and the journal is never
// written by both.
TEST(ArquivosDiario, TravaTrocadaEnquantoTomadaNaoDivideODiario)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString diario = pasta.filePath(TDiarioProducao::nomeDoArquivo(QStringLiteral("A"), 102));
    const QString trava = diario + QStringLiteral(".trava");
    TPosseDiario posse(diario);
    EXPECT_NO_THROW(posse.confirmar());

    ASSERT_TRUE(QFile::remove(trava));
    TravaDeOutroProcesso outro(trava);
    ASSERT_TRUE(outro.tomada);
    EXPECT_THROW(posse.confirmar(), DiarioEmUso);
    // Still so on a second look: the other process keeps it.
    EXPECT_THROW(posse.confirmar(), DiarioEmUso);

    // Removed again, with no one on the new file: the run takes it back.
    outro.soltar();
    ASSERT_TRUE(QFile::remove(trava));
    EXPECT_NO_THROW(posse.confirmar());
    EXPECT_NE(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), trava, QStringLiteral("true")}), 0);
}

} // namespace
