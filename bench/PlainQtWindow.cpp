// The baseline: the main window's three widgets built by hand in plain Qt,
// with no layout reading, no resources and no layer of ours. It carries the
// same icon, read from the image files the program is installed with.
#include <QApplication>
#include <QIcon>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Form1");
  window.resize(284, 152);
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 256})
    icon.addFile(QString(ICON_DIR "/rounding-probes-%1.png").arg(size), QSize(size, size));
  window.setWindowIcon(icon);
  QFont font("Tahoma");
  font.setPixelSize(11);
  window.setFont(font);
  QPushButton button1("Button1", &window);
  button1.setGeometry(8, 8, 75, 25);
  QPlainTextEdit memo(&window);
  memo.setGeometry(90, 0, 194, 152);
  QFont mono("Courier New");
  mono.setPixelSize(20);
  memo.setFont(mono);
  memo.setPlainText("Memo1");
  memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPushButton button2("Button2", &window);
  button2.setGeometry(8, 34, 75, 25);
  window.show();
  return QApplication::exec();
}
