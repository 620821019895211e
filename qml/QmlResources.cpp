// Anchor of the static library that carries the QML documents and translations as resources.
namespace korvex4 { int qmlResourcesAnchor = 0; }
