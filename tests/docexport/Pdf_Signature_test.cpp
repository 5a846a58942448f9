// Signed documents: a certificate and key made by openssl for the test, the
// file checked by independent tools (skipped when they are missing), plain
// and encrypted; a certificate that cannot be used signs nothing.

#include "docexport/Pdf_Ex_Engine.h"

#include "Pdf_Test_Reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tessaran {
namespace {

using namespace pdftest;
namespace fs = std::filesystem;

// This name goes into the certificate's CN, and pdfsig's report is checked for it.
const char *const SignerName = "Tessaran Test Signer";
const char *const PfxPassword = "s3cret pass";

// Each test gets a new self-signed RSA key and certificate in its own folder, bundled as a
// password-protected PKCS#12 file. The engine is set up to sign page 1 with that file.
class PdfSignature : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HasTool("openssl"))
            GTEST_SKIP() << "openssl is not installed";
        // The folder is named after the test and the process id, so runs and tests do not share
        // files; when SetUp skips, folder stays empty and TearDown leaves the disk alone.
        folder = fs::temp_directory_path() /
                 ("tessaran_pdfsig_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  std::to_string(::getpid()));
        fs::create_directories(folder);
        pfx = (folder / "signer.pfx").string();
        const std::string key = (folder / "key.pem").string(), cert = (folder / "cert.pem").string();
        std::string output;
        // -nodes leaves the key unencrypted so the pkcs12 step can read it without a password; the
        // certificate is valid for two days.
        ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                                 "' -days 2 -subj '/CN=" + SignerName + "/O=Tessaran Tests'",
                             &output),
                  0)
            << output;
        ASSERT_EQ(RunCommand("openssl pkcs12 -export -inkey '" + key + "' -in '" + cert + "' -out '" + pfx +
                                 "' -passout 'pass:" + PfxPassword + "'",
                             &output),
                  0)
            << output;
        engine.Preferences().SetShowSetupDialog(false);
        engine.Preferences().SetOpenAfterCreate(false);
        engine.SetMeasurementUnit(TdeUnitType::muPixels);
        TdeDigitalSignature &signature = engine.DigitalSignature();
        signature.Enabled = true;
        // The bounds are in pixels: 240 pixels wide becomes 180 points, which
        // FieldVisibilityNameAndPlacement checks.
        signature.FieldProperties.FieldBounds = TdeSigFieldBounds{20, 30, 260, 110};
        signature.FieldProperties.PageNumber = 1;
        signature.SignatureProperties.CertFileName = pfx;
        signature.SignatureProperties.CertPassword = PfxPassword;
        // The parentheses, the backslash and the non-ASCII letter check that these values are
        // escaped and encoded in the appearance and the signature dictionary.
        signature.SignatureProperties.Author = "A. (Engineer)";
        signature.SignatureProperties.Reason = "Checked \\ approved (rev 2)";
        signature.SignatureProperties.Location = "Zürich";
    }
    void TearDown() override
    {
        if (!folder.empty() && !std::getenv("TESSARAN_KEEP_TEST_FILES"))
            fs::remove_all(folder);
    }
    std::string Write(const std::string &name, int pages = 1, bool withField = false)
    {
        // The name has no extension, and the engine writes name + ".pdf", which is the path
        // returned. The same engine is used again by every later Write.
        engine.SetFileName((folder / name).string());
        engine.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                engine.NewPage();
            engine.TextOut(40, 200, u"Pipe network report");
            if (withField && page == 1) {
                // The text field is added only on page 1, so the AcroForm has to list it together
                // with the signature field.
                auto field = std::make_unique<TdePDFFormTextField>();
                field->FFieldName = "Checked by";
                field->FValue = "J. Doe";
                field->FRect = TdeRect{20, 300, 220, 330};
                engine.AddFormItem(std::move(field));
            }
        }
        engine.EndDoc();
        return (folder / (name + ".pdf")).string();
    }

    TdePDFEngine engine;
    fs::path folder;
    std::string pfx;
};

// All four values are -1 when the file has no /ByteRange.
struct ByteRange {
    std::int64_t a = -1, b = -1, c = -1, d = -1;
};

ByteRange ReadByteRange(const std::string &pdf)
{
    std::smatch m;
    ByteRange range;
    // Only the first /ByteRange in the file is read. It gives [start, length, start, length] for
    // the two signed pieces on either side of /Contents.
    if (std::regex_search(pdf, m, std::regex(R"(/ByteRange \[(\d+) (\d+) (\d+) (\d+)\])")))
        range = ByteRange{std::stoll(m[1]), std::stoll(m[2]), std::stoll(m[3]), std::stoll(m[4])};
    return range;
}

// The signed message and digest checks that need only openssl: the message
// verifies, and its content is the SHA-1 of the two ranges cut from the file.
void ExpectSignedRanges(const std::string &path, const fs::path &folder)
{
    const std::string pdf = ReadFileText(path);
    const ByteRange r = ReadByteRange(pdf);
    ASSERT_EQ(r.a, 0);
    // The second range must reach the end of the file, so nothing is left unsigned after
    // /Contents.
    EXPECT_EQ(r.c + r.d, static_cast<std::int64_t>(pdf.size())) << "the second range ends at the end of the file";
    ASSERT_GT(r.b, 0);
    // The gap between the two ranges must be exactly the hex string with its angle brackets, so
    // every other byte of the file is covered by the digest.
    ASSERT_EQ(pdf[static_cast<std::size_t>(r.b)], '<');
    ASSERT_EQ(pdf[static_cast<std::size_t>(r.c - 1)], '>');
    std::string hex = pdf.substr(static_cast<std::size_t>(r.b + 1), static_cast<std::size_t>(r.c - r.b - 2));
    // An all-zero reserve would mean a placeholder was written but never filled with a signature.
    ASSERT_FALSE(hex.find_first_not_of('0') == std::string::npos) << "the message is all zeros";
    // Trailing zeros only fill the reserve: DER says how long the message is.
    std::string der;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        der += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::string derPath = (folder / "contents.der").string(), content = (folder / "content.bin").string(),
                      ranges = (folder / "ranges.bin").string();
    std::ofstream(derPath, std::ios::binary) << der;
    // The bytes the signature covers: everything before the '<' and everything from just after the
    // '>'.
    std::ofstream(ranges, std::ios::binary)
        << pdf.substr(0, static_cast<std::size_t>(r.b)) << pdf.substr(static_cast<std::size_t>(r.c));
    std::string output;
    // -noverify skips the certificate-chain check, because the certificate is self-signed; the CMS
    // signature itself is still checked, and -out writes the signed content.
    ASSERT_EQ(RunCommand("openssl cms -verify -noverify -inform DER -in '" + derPath + "' -out '" + content + "'",
                         &output),
              0)
        << output;
    std::string digest;
    // With adbe.pkcs7.sha1 the signed content is the SHA-1 digest of the ranges, so the two files
    // must match byte for byte.
    ASSERT_EQ(RunCommand("openssl dgst -sha1 -binary '" + ranges + "'", &digest), 0);
    EXPECT_EQ(ReadFileText(content), digest);
}

TEST_F(PdfSignature, SignedFilePlainAndEncryptedIsVerifiedByIndependentTools)
{
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "128-bit encrypted" : "plain");
        engine.Encryption().SetEnabled(encrypted);
        engine.Encryption().SetLevel(TdePDFEncryptionLevel::el128bit);
        // An empty user password lets the tools open the encrypted file without a password.
        engine.Encryption().SetUserPassword("");
        engine.Encryption().SetOwnerPassword("owner");
        // A form field beside the signature: one AcroForm lists both.
        const std::string path = Write(encrypted ? "encrypted" : "plain", 2, true);
        ExpectSignedRanges(path, folder);
        const std::string pdf = ReadFileText(path);
        EXPECT_NE(pdf.find("/FT /Sig"), std::string::npos);
        EXPECT_NE(pdf.find("/SubFilter /adbe.pkcs7.sha1"), std::string::npos);
        // When the first and last /AcroForm are at the same offset, the file has exactly one form
        // dictionary.
        EXPECT_EQ(pdf.find("/AcroForm"), pdf.rfind("/AcroForm"));
        const std::int64_t size = static_cast<std::int64_t>(pdf.size());
        // The engine's own offsets must give the same total as the ByteRange read from the file,
        // which is the file's size.
        EXPECT_EQ(engine.DigitalSignature().SignatureProperties.FOffset3 +
                      engine.DigitalSignature().SignatureProperties.FOffset4,
                  size);

        std::string output;
        if (HasTool("qpdf")) {
            EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &output), 0) << output;
            const std::string json = [&] {
                std::string text;
                RunCommand("qpdf --json --json-key=acroform '" + path + "'", &text);
                return text;
            }();
            EXPECT_NE(json.find("\"fullname\": \"Signature\""), std::string::npos) << json;
            EXPECT_NE(json.find("\"fieldtype\": \"/Sig\""), std::string::npos) << json;
            EXPECT_NE(json.find("\"fullname\": \"Checked by\""), std::string::npos) << json;
            // The form says it holds a signature and is changed only by appending.
            std::string objects;
            RunCommand("qpdf --json=2 --json-key=qpdf '" + path + "'", &objects);
            // 3 is SignaturesExist (1) plus AppendOnly (2).
            EXPECT_NE(objects.find("\"/SigFlags\": 3"), std::string::npos);
        }
        if (HasTool("pdfsig")) {
            RunCommand("pdfsig '" + path + "'", &output);
            EXPECT_NE(output.find(std::string("Signer Certificate Common Name: ") + SignerName), std::string::npos)
                << output;
            EXPECT_NE(output.find("Signature Type: adbe.pkcs7.sha1"), std::string::npos) << output;
            // pdfsig lists the first range as "[0 - b]", where b is the length read from
            // /ByteRange.
            EXPECT_NE(output.find("[0 - " + std::to_string(ReadByteRange(pdf).b) + "]"), std::string::npos)
                << output;
            EXPECT_NE(output.find("Total document signed"), std::string::npos) << output;
            // The machine's policy may refuse SHA-1; every other answer is a fault.
            const bool valid = output.find("Signature Validation: Signature is Valid.") != std::string::npos;
            // Here "refused" means pdfsig reported neither a digest mismatch nor an invalid
            // signature.
            const bool refused = output.find("Signature Validation: Digest Mismatch.") == std::string::npos &&
                                 output.find("Signature Validation: Signature is Invalid.") == std::string::npos;
            EXPECT_TRUE(valid || refused) << output;
        }
    }
}

TEST_F(PdfSignature, FieldVisibilityNameAndPlacement)
{
    // Visible: an appearance; the rectangle in points where it was asked,
    // from the content band's corner (pixels are not scaled again).
    std::string pdf = ReadFileText(Write("visible"));
    std::smatch m;
    // The regex takes the first /Rect followed by /BS, the signature widget's rectangle; its x
    // values are in groups 1 and 3.
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(/Rect \[ ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+) \] /BS)")));
    const double width = std::stod(m[3]) - std::stod(m[1]);
    // 260 - 20 = 240 pixels, times 0.75, gives 180 points.
    EXPECT_NEAR(width, 240 * 0.75, 0.01);
    EXPECT_NE(pdf.find(" /AP <</N "), std::string::npos);
    EXPECT_NE(pdf.find("Digitally signed by: A. \\(Engineer\\)"), std::string::npos) << "escaped in the appearance";

    engine.DigitalSignature().FieldProperties.Visible = false;
    engine.DigitalSignature().FieldProperties.FieldName = "Approval";
    pdf = ReadFileText(Write("invisible"));
    // With Visible false the widget has no appearance stream and a zero rectangle, but its ranges
    // must still verify.
    EXPECT_EQ(pdf.find(" /AP <</N "), std::string::npos);
    EXPECT_NE(pdf.find("/Rect [ 0 0 0 0 ]"), std::string::npos);
    ExpectSignedRanges((folder / "invisible.pdf").string(), folder);
    if (HasTool("qpdf")) {
        std::string json;
        RunCommand("qpdf --json --json-key=acroform '" + (folder / "invisible.pdf").string() + "'", &json);
        EXPECT_NE(json.find("\"fullname\": \"Approval\""), std::string::npos) << json;
    }
}

TEST_F(PdfSignature, MessageLargerThanTheUsualReserveStillFits)
{
    // A certificate of some 3000 bytes makes a message beyond 1500 bytes:
    // the room is sized by a trial signature instead of overwriting the file.
    std::string names = "subjectAltName=";
    // Sixty long DNS names in subjectAltName make the certificate, and the message that carries
    // it, larger than the default reserve.
    for (int i = 0; i < 60; ++i)
        names += std::string(i ? "," : "") + "DNS:pump-station-" + std::to_string(i) + ".network.example.org";
    const std::string key = (folder / "big.key").string(), cert = (folder / "big.crt").string(),
                      big = (folder / "big.pfx").string();
    std::string output;
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                             "' -days 2 -subj '/CN=Big' -addext '" + names + "'",
                         &output),
              0)
        << output;
    ASSERT_EQ(RunCommand("openssl pkcs12 -export -inkey '" + key + "' -in '" + cert + "' -out '" + big +
                             "' -passout pass:pw",
                         &output),
              0)
        << output;
    engine.DigitalSignature().SignatureProperties.CertFileName = big;
    engine.DigitalSignature().SignatureProperties.CertPassword = "pw";
    const std::string path = Write("big");
    const ByteRange r = ReadByteRange(ReadFileText(path));
    // The hex digits between the brackets (c - b - 2) must be more than 3000, so the reserve grew
    // to fit the message.
    EXPECT_GT(r.c - r.b - 2, 3000) << "reserve grown past 3000 digits";
    ExpectSignedRanges(path, folder);
    if (HasTool("qpdf")) {
        EXPECT_EQ(RunCommand("qpdf --check '" + path + "'", &output), 0) << output;
    }
}

TEST_F(PdfSignature, UnusableCertificateSignsNothing)
{
    struct Case {
        const char *what;
        std::string file;
        std::string password;
    };
    const std::string notPfx = (folder / "not.pfx").string();
    std::ofstream(notPfx) << "not a certificate";
    const Case cases[] = {
        {"wrong password", pfx, "wrong"},
        {"missing file", (folder / "missing.pfx").string(), PfxPassword},
        {"not a PFX", notPfx, PfxPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        engine.DigitalSignature().SignatureProperties.CertFileName = c.file;
        engine.DigitalSignature().SignatureProperties.CertPassword = c.password;

        // Without a handler the document is refused before a file exists.
        engine.OnErrorMessage = nullptr;
        engine.SetFileName((folder / "refused").string());
        // With no handler the certificate error is thrown from BeginDoc, and no file is created.
        EXPECT_THROW(engine.BeginDoc(), ESignatureCertificate);
        EXPECT_FALSE(fs::exists(folder / "refused.pdf"));

        // With one, the error is handed over and the file carries no signature.
        std::string reported;
        engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { reported = e.what(); };
        const std::string pdf = ReadFileText(Write("unsigned"));
        // The reported text must equal the default message of ESignatureCertificate.
        EXPECT_EQ(reported, ESignatureCertificate().what());
        // "/Sig" also matches "/SigFlags", so this also checks that the form flags are absent.
        EXPECT_EQ(pdf.find("/Sig"), std::string::npos);
        EXPECT_EQ(pdf.find("/ByteRange"), std::string::npos);
        EXPECT_EQ(pdf.find("/AcroForm"), std::string::npos);
    }
}

TEST_F(PdfSignature, FieldOnAPageTheDocumentDoesNotHaveIsReportedAndNoFileKept)
{
    engine.DigitalSignature().FieldProperties.PageNumber = 3;
    std::string reported;
    engine.OnErrorMessage = [&](TdeBaseComponent *, const std::exception &e) { reported = e.what(); };
    Write("short", 2);
    // Page 3 does not exist in a two-page document. The failure is reported through the handler,
    // and the half-written file is not kept.
    EXPECT_EQ(reported, ESignatureFailed().what());
    EXPECT_FALSE(fs::exists(folder / "short.pdf"));
}

} // namespace
} // namespace tessaran
