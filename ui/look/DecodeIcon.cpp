// SPDX-License-Identifier: GPL-3.0-or-later
// Run at build time: decodes the window icon's PNG files, in the order given, into a C++ table
// of their pixels as Qt's PNG reader gives them, so that the program shows the icon without
// decoding it at each start. The pixels are premultiplied, the format a pixmap holds them in,
// so that the program's pixmaps wrap the table rather than keeping a converted copy.
// Usage: decode_icon OUTPUT PNG...
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: decode_icon OUTPUT PNG...\n", stderr);
    return 2;
  }
  QByteArray table;
  QByteArray rows;
  for (int i = 2; i < argc; ++i) {
    QImageReader reader(QString::fromLocal8Bit(argv[i]), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage decoded = reader.read();
    if (decoded.isNull()) {
      std::fprintf(stderr, "decode_icon: %s: %s\n", argv[i],
                   reader.errorString().toLocal8Bit().constData());
      return 1;
    }
    const QImage image = decoded.hasAlphaChannel()
                             ? decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             : decoded;
    const QByteArray name = "kPixels" + QByteArray::number(i - 2);
    table += "alignas(16) constexpr unsigned char " + name + "[] = {";
    const auto* bytes = image.constBits();
    for (qsizetype b = 0; b < image.sizeInBytes(); ++b) {
      table += (b % 24 ? " " : "\n    ") + QByteArray::number(bytes[b]) + ",";
    }
    table += "\n};\n";
    rows += "    {" + QByteArray::number(image.width()) + ", " +
            QByteArray::number(image.height()) + ", " + QByteArray::number(image.bytesPerLine()) +
            ", QImage::Format(" + QByteArray::number(int(image.format())) + "), " + name + "},\n";
  }
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly) ||
      out.write("// Made by decode_icon from the window icon's PNG files.\n" + table +
                "constexpr IconPixels kIconPixels[] = {\n" + rows + "};\n") < 0 ||
      !out.flush()) {
    std::fprintf(stderr, "decode_icon: %s: %s\n", argv[1],
                 out.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
