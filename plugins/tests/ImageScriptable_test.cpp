// The script image: PNG and JPEG by path and bytes, failed loads that clear, and pictures
// whose declared size is too large refused before they are decoded.
#include "PythonHelper.h"
#include "ScriptFixture.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CScriptRun;

using plugins_test::jsString;

// Both tests put pictures in a temporary folder, run script text against CImage through
// _CScriptFixture and compare the joined results with one expected string. The first makes its
// picture with QImage and takes it through load, save and clear, by path, by byte array and by
// file object. The second has Python write PNG headers that claim huge sizes. A failed load gives
// the script no more than false, so both tests also count log lines to see why it failed.
TEST(ImageObject, LoadsSavesAndClears)
{
    QTemporaryDir xDir;
    const QString d = xDir.path();
    QImage x(40, 30, QImage::Format_ARGB32);
    // The numbers stay in range for the whole picture: at i=39, y=29 the hue is (351 + 145) % 360
    // = 136, the value 245 and the alpha 167. Varied pixels make the JPEG size depend on quality,
    // which the q10 and q90 comparison needs.
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i)
            x.setPixelColor(i, y, QColor::fromHsv((i * 9 + y * 5) % 360, 200, 100 + y * 5, 128 + i));
    ASSERT_TRUE(x.save(d + "/a.png"));
    // The size of the encoded file is not known beforehand, so it is measured. It is what length()
    // must give after a load by path and after a load from bytes.
    const qint64 nPng = QFileInfo(d + "/a.png").size();
    // In the byte array row, b starts with 19999 letters, the result of joining 20000 empty slots.
    // Saving without a format fails and leaves b long; saving as PNG must replace the old content,
    // so b ends up shorter than 19999.
    _CScriptFixture::expectResults(
        QStringLiteral("var d=%1, m=new CImage();\n").arg(jsString(d)),
        {
            {"[m.isNull(), m.length(), m.width(), m.height()].join()", "true,-1,0,0"},
            {"[m.load(d+'/a.png'), m.length(), m.width(), m.height(), m.hasAlphaChannel(), "
             "m.isNull()].join()",
             QStringLiteral("true,%1,40,30,true,false").arg(nPng).toUtf8().constData()},
            {"var b=new CByteArray(); b.loadFromFile(d+'/a.png'); [m.load(b), m.length(), m.width(), "
             "m.load(new CLocalFile(d+'/a.png')),"
             " m.height()].join()",
             QStringLiteral("true,%1,40,true,30").arg(nPng).toUtf8().constData()},
            {"m.load(d+'/a.png'); [m.load(d+'/none.png'), m.isNull(), m.length(), m.load('  '), m.load({}), "
             "m.load(new CByteArray('junk'))].join()",
             "false,true,-1,false,false,false"},
            {"[m.save(d+'/x.png'), m.save(new CByteArray())].join()", "false,false"},
            {"m.load(d+'/a.png'); var b=new CByteArray(new Array(20000).join('z'));"
             "[m.save(b), b.size() > 1000, m.save(b, 'PNG'), b.size() < 19999, b.mid(1,3).toStr(), new "
             "CImage().load(b),"
             " (function(){var n=new CImage(); n.load(b); return n.width()+'x'+n.height();})()].join()",
             "false,true,true,true,PNG,true,40x30"},
            {"m.load(d+'/a.png'); m.save(d+'/q10.jpg', '', 10); m.save(new CLocalFile(d+'/q90.jpg'), '', 90);"
             "var a=new CByteArray(), b=new CByteArray(); a.loadFromFile(d+'/q10.jpg'); "
             "b.loadFromFile(d+'/q90.jpg');"
             "[a.mid(0,2).toStr('hex'), b.mid(0,2).toStr('hex'), a.size() < b.size(), m.save(''), "
             "m.save(5)].join()",
             "ffd8,ffd8,true,false,false"},
            {"m.load(d+'/a.png'); m.clear(); [m.isNull(), m.length(), m.width()].join()", "true,-1,0"},
        });
    // The line for the 4 bytes of 'junk' counts in both expectations below, so the two loads by
    // path add one line between them.
    const _CScriptRun r = _CScriptFixture::evaluate(
        QStringLiteral(
            "var m=new CImage(); m.load('  '); m.load(%1+'/none.png'); m.load(new CByteArray('junk'), 'png')")
            .arg(jsString(d)));
    EXPECT_EQ(r.logLines("Failed to load image from").size(), 2);
    EXPECT_EQ(r.logLines("Failed to load image from data: 4 nBytes sFmt=png").size(), 1);
}

TEST(ImageObject, RefusesPicturesDeclaredTooLarge)
{
    QTemporaryDir xDir;
    // A PNG whose header declares 20000 x 20000 pixels (and one of 16384 x 4097, over the
    // area), with a tiny body.
    const auto r = plugins_test::runPython(
        QStringLiteral(
            "import sys, struct, zlib\n"
            "def png(w,h,p):\n"
            "  ihdr=struct.pack('>IIBBBBB',w,h,8,2,0,0,0)\n"
            "  c=lambda t,d: struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
            "  "
            "open(p,'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',ihdr)+c(b'IDAT',zlib.compress(b'\\0'*64))"
            "+c(b'IEND',b''))\n"
            "png(20000,20000,sys.argv[1]+'/side.png'); png(16384,4097,sys.argv[1]+'/area.png')\n"),
        {xDir.path()});
    // A load of a missing picture is false as well, so the run stops here if Python did not write
    // the files.
    ASSERT_EQ(r.nExit, 0) << r.sErr.toStdString();
    // One picture goes in by path and the other as bytes, so both ways of loading have to check
    // the size.
    const _CScriptRun x = _CScriptFixture::evaluate(
        QStringLiteral("var m=new CImage(), d=%1, b=new CByteArray(); b.loadFromFile(d+'/area.png');"
                       "[m.load(d+'/side.png'), m.load(b), m.isNull(), m.length()].join()")
            .arg(jsString(xDir.path())));
    EXPECT_EQ(x.sResult, QStringLiteral("false,false,true,-1"));
    // The logged size can come from the header alone, as the body holds 64 bytes of pixel data. It
    // shows that the size caused the refusal, not the broken body.
    EXPECT_EQ(x.logLines("Image refused, its size is unknown or past the limit: 20000x20000").size(), 1);
    EXPECT_EQ(x.logLines("Image refused, its size is unknown or past the limit: 16384x4097").size(), 1);
}
