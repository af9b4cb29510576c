#pragma once

class PlantReader;
class QHttpServer;

// The board's routes: the page, its script and style, and the plant's JSON.
// Only GET is served; nothing here writes anywhere.
void serveBoard(QHttpServer &server, PlantReader &reader);
