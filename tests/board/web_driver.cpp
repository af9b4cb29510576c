#include "web_driver.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

WebDriver::WebDriver()
{
    m_port = freePort();
    m_driver.setProcessChannelMode(QProcess::MergedChannels);
    m_driver.start(QStringLiteral("chromedriver"), {QStringLiteral("--port=%1").arg(m_port)});
    QByteArray said;
    const bool started = QTest::qWaitFor(
        [&] {
            said += m_driver.readAll();
            return said.contains("started successfully") || m_driver.state() == QProcess::NotRunning;
        },
        30000);
    if (!started || !said.contains("started successfully")) {
        m_failure = QStringLiteral("chromedriver did not start: ") + QString::fromLocal8Bit(said) + m_driver.errorString();
        return;
    }
    const QJsonArray arguments{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                               QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                               QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                               QStringLiteral("--disable-dev-shm-usage"), QStringLiteral("--hide-scrollbars"),
                               QStringLiteral("--user-data-dir=") + m_profile.path()};
    const QJsonObject chrome{{QStringLiteral("binary"), QStringLiteral("/usr/bin/chromium")},
                             {QStringLiteral("args"), arguments}};
    const QJsonObject capabilities{
        {QStringLiteral("alwaysMatch"),
         QJsonObject{{QStringLiteral("browserName"), QStringLiteral("chrome")},
                     {QStringLiteral("goog:chromeOptions"), chrome}}}};
    const QJsonValue session = call("POST", QStringLiteral("/session"), {{QStringLiteral("capabilities"), capabilities}});
    m_session = session[QStringLiteral("sessionId")].toString();
    if (m_session.isEmpty() && m_failure.isEmpty())
        m_failure = QStringLiteral("no browser session: ") + QString::fromUtf8(QJsonDocument(session.toObject()).toJson());
}

WebDriver::~WebDriver()
{
    if (!m_session.isEmpty())
        call("DELETE", QStringLiteral("/session/") + m_session);
    m_driver.terminate();
    m_driver.waitForFinished(10000);
}

QJsonValue WebDriver::call(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(60000);
    const QByteArray payload = method == "GET" || method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson();
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QJsonValue value = QJsonDocument::fromJson(reply->readAll())[QStringLiteral("value")];
    if (reply->error() != QNetworkReply::NoError && m_failure.isEmpty())
        m_failure = QStringLiteral("%1 %2: %3 %4")
                        .arg(QString::fromLatin1(method), path, reply->errorString(),
                             value[QStringLiteral("message")].toString());
    reply->deleteLater();
    return value;
}

void WebDriver::open(const QString &url)
{
    call("POST", QStringLiteral("/session/%1/url").arg(m_session), {{QStringLiteral("url"), url}});
}

QJsonValue WebDriver::run(const QString &script, const QJsonArray &args)
{
    return call("POST", QStringLiteral("/session/%1/execute/sync").arg(m_session),
                {{QStringLiteral("script"), script}, {QStringLiteral("args"), args}});
}

void WebDriver::setViewport(int width, int height)
{
    call("POST", QStringLiteral("/session/%1/goog/cdp/execute").arg(m_session),
         {{QStringLiteral("cmd"), QStringLiteral("Emulation.setDeviceMetricsOverride")},
          {QStringLiteral("params"), QJsonObject{{QStringLiteral("width"), width},
                                                 {QStringLiteral("height"), height},
                                                 {QStringLiteral("deviceScaleFactor"), 1},
                                                 {QStringLiteral("mobile"), false}}}});
}

QByteArray WebDriver::screenshotPng()
{
    return QByteArray::fromBase64(call("GET", QStringLiteral("/session/%1/screenshot").arg(m_session)).toString().toLatin1());
}
