#include "core/Crypto.h"
#include "core/DataFolder.h"
#include "core/Settings.h"
#include "testsupport/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

using namespace sorami;

// The values below were computed once by an independent implementation of the
// construction (Python's hashlib with a hand-written compression step). They
// must never change: ledger files store these hashes.
TEST(Crypto, StoredHashesNeverChange)
{
    EXPECT_EQ(HashPassword(""), "FFCBC7FF9DB417F7D9CED4A4AF3F475846795D01491BFF18517BBE427A2C5DD8");
    EXPECT_EQ(HashPassword(u"비밀번호1"_s),
              "4EF93677AB88534E97060D13E4FDB7F6FC1C8803BEF791F97C4FFB71C5DDE25A");
    EXPECT_EQ(HashUserPassword("user1pass"), "BEAB9A8B6B823F039B5840A61BD0246960AE06FFF6D005D674F28B3909345E0A");
    EXPECT_EQ(BytesToHex(DeriveKey("abc", "salt", 1)),
              "111A4ED6CF0CF293D59FF501BE389757842B5359C9F0CEB42C24166A8CAB5525");
}

TEST(Crypto, HashShapeAndSettings)
{
    const QRegularExpression hex64("^[0-9A-F]{64}$");
    const QString h = HashPassword("pw");
    EXPECT_TRUE(hex64.match(h).hasMatch()) << h.toStdString();
    EXPECT_EQ(HashPassword("pw"), h);
    EXPECT_NE(HashPassword("pw2"), h);
    EXPECT_NE(HashUserPassword("pw"), HashPassword("pw"));
    // The prefix and salts are settings with the built-in defaults.
    WriteIniString("Main", "passwordSalt", "00000000");
    EXPECT_NE(HashPassword("pw"), h);
    WriteIniString("Main", "passwordSalt", "not hex!");
    EXPECT_EQ(HashPassword("pw"), h) << "a broken salt setting falls back to the built-in one";
    WriteIniString("Main", "passwordPrefix", "{other}");
    EXPECT_NE(HashPassword("pw"), h);
    DeleteIniKey("Main", "passwordPrefix");
    DeleteIniKey("Main", "passwordSalt");
    EXPECT_EQ(HashPassword("pw"), h);
}

TEST(Crypto, CompressionStepIsSha256s)
{
    // With the standard initial value (as little-endian words) and the padded
    // block of "abc", one compression gives OpenSSL's SHA-256 of "abc".
    const quint32 iv[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char state[32];
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            state[4 * i + b] = uchar(iv[i] >> (8 * b));
    unsigned char block[64] = {'a', 'b', 'c', 0x80};
    block[63] = 24;
    detail::Sha256CompressLe(state, block);
    QByteArray be;
    for (int i = 0; i < 8; ++i)
        for (int b = 3; b >= 0; --b)
            be.append(char(state[4 * i + b]));
    EXPECT_EQ(be, ComputeSha256("abc"));
    EXPECT_EQ(ComputeSha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Crypto, AesKnownAnswerAndFailures)
{
    // FIPS-197 appendix C.3 (one block: CBC with a zero vector is ECB).
    const QByteArray key = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    QByteArray out;
    ASSERT_TRUE(AesCryptBuffer(true, key, plain, out));
    EXPECT_EQ(out.toHex(), "8ea2b7ca516745bfeafc49904b496089");
    QByteArray back;
    ASSERT_TRUE(AesCryptBuffer(false, key, out, back));
    EXPECT_EQ(back, plain);
    // Two blocks against the openssl command line.
    const QByteArray two = plain + plain;
    ASSERT_TRUE(AesCryptBuffer(true, key, two, out));
    QProcess openssl;
    openssl.start("openssl", {"enc", "-aes-256-cbc", "-nopad", "-K", QString::fromLatin1(key.toHex()), "-iv",
                              QString(32, u'0')});
    if (openssl.waitForStarted(5000)) {
        openssl.write(two);
        openssl.closeWriteChannel();
        ASSERT_TRUE(openssl.waitForFinished(10000));
        EXPECT_EQ(openssl.readAllStandardOutput(), out);
    }

    EXPECT_FALSE(AesCryptBuffer(true, QByteArray(20, 'k'), plain, out));
    EXPECT_FALSE(AesCryptBuffer(true, key, QByteArray(17, 'x'), out));
    EXPECT_FALSE(AesCryptBuffer(false, key, QByteArray(17, 'x'), out));
    EXPECT_TRUE(AesCryptBuffer(true, QByteArray(16, 'k'), plain, out));
    EXPECT_TRUE(AesCryptBuffer(true, QByteArray(24, 'k'), plain, out));
}

TEST(Crypto, Hex)
{
    QByteArray b;
    EXPECT_EQ(BytesToHex(QByteArray("\x00\xAB\x0F", 3)), "00AB0F");
    EXPECT_TRUE(HexToBytes("0G", b, 16));
    EXPECT_EQ(b, QByteArray(1, '\0'));
    EXPECT_TRUE(HexToBytes("AGff", b, 16));
    EXPECT_EQ(b, QByteArray("\x0A\xFF", 2));
    EXPECT_FALSE(HexToBytes("ABC", b, 16));
    EXPECT_FALSE(HexToBytes("AABBCC", b, 2));
    EXPECT_TRUE(HexToBytes("", b, 0));
    EXPECT_TRUE(b.isEmpty());
}

TEST(Crypto, RememberedPasswordRoundTrip)
{
    const QString seven = EncryptWithMachineKey("user1", "abcdefg");
    EXPECT_EQ(seven.size(), 64); // 16 bytes with the terminator: one block and one of zeros
    EXPECT_EQ(EncryptWithMachineKey("user1", "abcdef").size(), 32);
    EXPECT_EQ(DecryptWithMachineKey("user1", seven), "abcdefg");
    const QString korean = EncryptWithMachineKey("홍길동", u"비밀 번호!"_s);
    EXPECT_EQ(DecryptWithMachineKey("홍길동", korean), u"비밀 번호!"_s);
    EXPECT_NE(DecryptWithMachineKey("user2", seven), "abcdefg");
    EXPECT_EQ(DecryptWithMachineKey("user1", ""), "");

    // The key is bound to this user's secret, made once, private.
    const QString secret = GetConfigFilePath("machine.key");
    ASSERT_TRUE(QFile::exists(secret));
    EXPECT_EQ(test::FileMode(secret), 0600);
    EXPECT_EQ(QFile(secret).size(), 32);
    // Another user's secret (another machine) cannot read it.
    QFile::remove(secret);
    EXPECT_NE(DecryptWithMachineKey("user1", seven), "abcdefg");
    // A damaged secret is replaced by a new one.
    QFile::remove(secret);
    {
        QFile bad(secret);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("short");
    }
    EXPECT_EQ(detail::UserSecret().size(), 32);
    EXPECT_EQ(QFile(secret).size(), 32);
    EXPECT_EQ(DecryptWithMachineKey("user1", EncryptWithMachineKey("user1", "again")), "again");
    // The stored text is not the password in any simple form.
    EXPECT_FALSE(QByteArray::fromHex(seven.toLatin1()).contains("abcdefg"));
}

TEST(Crypto, RememberedPasswordLimits)
{
    const QString cipher = EncryptWithMachineKey("u", "x");
    EXPECT_EQ(DecryptWithMachineKey("u", cipher + "0"), ""); // odd count
    EXPECT_EQ(DecryptWithMachineKey("u", QString(2050, u'0')), "");
    EXPECT_EQ(DecryptWithMachineKey("u", QString(30, u'0')), ""); // 15 bytes
    EXPECT_EQ(EncryptWithMachineKey("u", QString(510, u'a')).size(), 2048);
    EXPECT_EQ(EncryptWithMachineKey("u", QString(511, u'a')), "");
    EXPECT_EQ(DecryptWithMachineKey("u", EncryptWithMachineKey("u", QString(510, u'a'))), QString(510, u'a'));
}

namespace {
// A remembered password as older builds stored it when no secret could be
// made: encrypted under the fallback key that Sorami.ini's setting gives.
QString FallbackCipher(const QString& id, const QString& password)
{
    QByteArray m;
    for (QChar c : password)
        m.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    m.append(2, '\0');
    m.append((m.size() / 16 + 1) * 16 - m.size(), '\0');
    QByteArray cipher;
    EXPECT_TRUE(AesCryptBuffer(true, detail::FallbackKey(id), m, cipher));
    return BytesToHex(cipher);
}
} // namespace

TEST(Crypto, NothingIsRememberedWithoutTheUserSecret)
{
    // A folder named like the secret: it can be neither read nor made.
    const QString secret = GetConfigFilePath("machine.key");
    QFile::remove(secret);
    ASSERT_TRUE(QDir().mkpath(secret));
    EXPECT_TRUE(detail::UserSecret().isEmpty());
    EXPECT_FALSE(UserSecretAvailable());
    EXPECT_TRUE(MakeMachineKey("u").isEmpty());
    EXPECT_EQ(EncryptWithMachineKey("u", "pw"), ""); // no key built into the program stands in

    // What older builds stored under the fallback is not read back, with or
    // without the secret, but it is recognised.
    const QString old = FallbackCipher("u", "pw");
    EXPECT_EQ(DecryptWithMachineKey("u", old), "");
    EXPECT_TRUE(IsFallbackProtected("u", old));
    ASSERT_TRUE(QDir(secret).removeRecursively());
    ASSERT_TRUE(UserSecretAvailable());
    EXPECT_EQ(DecryptWithMachineKey("u", old), "");
    EXPECT_TRUE(IsFallbackProtected("u", old));
    EXPECT_TRUE(IsFallbackProtected("u", FallbackCipher("u", "")));

    // A value made under the secret is not taken for one, nor is junk.
    const QString good = EncryptWithMachineKey("u", "pw");
    EXPECT_EQ(DecryptWithMachineKey("u", good), "pw");
    EXPECT_FALSE(IsFallbackProtected("u", good));
    EXPECT_FALSE(IsFallbackProtected("u", ""));
    EXPECT_FALSE(IsFallbackProtected("u", QString(32, u'0')));
    // Text decrypted under a wrong key is refused, not returned as garbage.
    EXPECT_EQ(DecryptWithMachineKey("v", good), "");
}
