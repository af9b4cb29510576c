#include "entry/library.h"

#include "host/database_routines.h"
#include "host/datamodule_library.h"
#include "host/erro.h"
#include "platform/exception_guard.h"
#include "platform/format_settings.h"
#include "platform/local_clock.h"
#include "platform/operator_dialogs.h"
#include "search/pesquisa_global.h"
#include "search/pesquisa_global2.h"
#include "search/pesquisa_global5.h"
#include "search/pesquisa_global5_report.h"
#include "station/form/producao_automatizada.h"
#include "station/log/registro_sistema.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <memory>
#include <QVector>

namespace library {

namespace {

bool loaded = false;
// Modeless station forms still open; they are closed before the library goes.
QVector<QPointer<TF_ProducaoAutomatizada>> openForms;

int languageFrom(const QString &value)
{
    bool ok = false;
    const int language = value.trimmed().toInt(&ok);
    return ok ? language : 1;
}

template <typename Object>
void release(Object *&global)
{
    Object *object = global;
    global = nullptr;
    delete object;
}

} // namespace

void load()
{
    if (loaded)
        return;
    if (qEnvironmentVariableIsSet("TALVO_UNATTENDED"))
        platform::setDialogHandler(platform::answerUnattended);
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library;
    platform::setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    loaded = true;
}

bool isLoaded()
{
    return loaded;
}

void dbSync(void *hostConnection)
{
    load();
    TF_Erro *erro = F_Erro;
    platform::setExceptionHandler([erro](const std::exception &e) { erro->Translate(nullptr, e); });

    db::Database &database = DataModule_Library->Database1;
    database.close();
    PGconn *handle = static_cast<PGconn *>(hostConnection);
    database.bindHandle(handle);
    const QString parametros = LerParametrosSessao();
    database.unbind();
    database.setParams(parametros.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database.bindHandle(handle);
    DataModule_Library->setActiveLanguage(languageFrom(database.paramValue(QStringLiteral("LANGUAGE"))));
    erro->TraduzirTextos();
}

bool clockWithinTolerance(const QDateTime &local, const QDateTime &server)
{
    const qint64 tolerance = 3 * 60 * 60 * 1000;
    const qint64 difference = server.msecsTo(local);
    return difference >= -tolerance && difference <= tolerance;
}

void openStation(bool modal)
{
    load();
    const DeploymentSettings &settings = DataModule_Library->settings();
    if (!settings.readable()) {
        const QString message = settings.unreadableMessage(DataModule_Library->activeLanguage());
        RegistrarNoSistema(NomeEstacao(), 0, message);
        platform::messageBox(QMessageBox::Critical, QStringLiteral("Erro"), message);
        return;
    }
    auto *form = new TF_ProducaoAutomatizada;
    F_ProducaoAutomatizada = form;
    if (!modal) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        openForms.append(form);
        form->show();
        return;
    }
    // The modal form is destroyed before returning, whatever happened.
    const std::unique_ptr<TF_ProducaoAutomatizada> owned(form);
    const auto forget = qScopeGuard([form] {
        if (F_ProducaoAutomatizada == form)
            F_ProducaoAutomatizada = nullptr;
    });
    const QDateTime server = DataHoraServidor();
    if (!clockWithinTolerance(platform::localNow(), server)) {
        platform::messageBox(QMessageBox::Warning, QStringLiteral("Aviso"),
                             QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->exec();
}

void exit()
{
    // No exception may reach the dialog destroyed below.
    platform::clearExceptionHandler();
    for (const QPointer<TF_ProducaoAutomatizada> &form : std::as_const(openForms))
        delete form.data();
    openForms.clear();
    F_ProducaoAutomatizada = nullptr;

    // In load order: each global is cleared before its object goes.
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
    loaded = false;
}

} // namespace library
