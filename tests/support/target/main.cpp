// nubo-test-target TITLE OUTPUT-FILE
// One window titled TITLE with a multi-line text field that has the focus;
// every change writes the whole text to OUTPUT-FILE (temporary file, then
// rename), so a reader never sees half a text.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: nubo-test-target TITLE OUTPUT-FILE\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    QPlainTextEdit edit;
    edit.setWindowTitle(QString::fromLocal8Bit(argv[1]));
    edit.resize(480, 240);

    auto save = [&edit, output] {
        QSaveFile file(output);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(edit.toPlainText().toUtf8());
            file.commit();
        }
    };
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, save);
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    save();
    return app.exec();
}
