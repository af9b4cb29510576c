#include "board_server.h"

#include "plant_reader.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace {

QHttpServerResponse resource(const QString &name, const QByteArray &mimeType)
{
    QFile file(QStringLiteral(":/page/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(mimeType, file.readAll());
}

} // namespace

void serveBoard(QHttpServer &server, PlantReader &reader)
{
    using Method = QHttpServerRequest::Method;
    server.route(QStringLiteral("/"), Method::Get,
                 [] { return resource(QStringLiteral("board.html"), "text/html; charset=utf-8"); });
    server.route(QStringLiteral("/board.js"), Method::Get,
                 [] { return resource(QStringLiteral("board.js"), "text/javascript; charset=utf-8"); });
    server.route(QStringLiteral("/board.css"), Method::Get,
                 [] { return resource(QStringLiteral("board.css"), "text/css; charset=utf-8"); });
    server.route(QStringLiteral("/plant.json"), Method::Get,
                 [&reader] { return QHttpServerResponse("application/json", reader.latest()); });
    // The page runs only its own script and style from this server, so a
    // text from the database can never become code, even if a future change
    // forgot to treat it as text.
    server.afterRequest([](QHttpServerResponse &&response) {
        response.setHeader("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                           "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        response.setHeader("X-Content-Type-Options", "nosniff");
        response.setHeader("Referrer-Policy", "no-referrer");
        response.setHeader("Cache-Control", "no-store");
        return std::move(response);
    });
}
