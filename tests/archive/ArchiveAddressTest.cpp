#include "archive/ArchiveDialect.h"

#include <gtest/gtest.h>

using namespace ostrevik;

namespace {

struct AddressCase {
    const char* fault;  // what a wrong reading would do
    const char* text;
    AddressReading reading;
    const char* user = "";
    const char* host = "";
    int port = -1;
    const char* database = "";
    const char* options = "";
};

// What --archive and the window take: a path, a server's address taken
// apart for the driver, or a refusal.
TEST(ArchiveAddress, IsReadOrRefused) {
    const AddressCase cases[] = {
        {"a path taken for an address", "/home/anna/archiv.sqlite", AddressReading::Path},
        {"a relative path taken for an address", "postgresql/archiv.sqlite", AddressReading::Path},
        {"the parts of the usual form lost", "postgresql://trainer@verein:5433/ostrevik",
         AddressReading::Server, "trainer", "verein", 5433, "ostrevik"},
        {"a socket folder not taken as the host", "postgres:///ostrevik?host=/run/postgresql",
         AddressReading::Server, "", "/run/postgresql", -1, "ostrevik"},
        {"an IPv6 host mangled", "postgresql://[::1]/ostrevik", AddressReading::Server, "", "::1",
         -1, "ostrevik"},
        {"sslmode not handed to the driver", "postgresql://verein/ostrevik?sslmode=require",
         AddressReading::Server, "", "verein", -1, "ostrevik", "sslmode=require"},
        {"a port in the query ignored", "postgresql://verein/o?port=6000", AddressReading::Server,
         "", "verein", 6000, "o"},
        {"an address without a database opened", "postgresql://verein", AddressReading::Invalid},
        {"a path in the database's name", "postgresql://verein/a/b", AddressReading::Invalid},
        {"another database system taken", "mysql://verein/ostrevik", AddressReading::Invalid},
        {"a value that breaks out of the driver's options",
         "postgresql://verein/o?application_name=a%20dbname=x", AddressReading::Invalid},
        {"a separator of the driver's options let through",
         "postgresql://verein/o?application_name=a;b", AddressReading::Invalid},
        {"a parameter nobody checked let through", "postgresql://verein/o?options=-c%20x",
         AddressReading::Invalid},
        {"a port beyond the range", "postgresql://verein/o?port=70000", AddressReading::Invalid},
        {"a password in the address kept", "postgresql://trainer:geheim@verein/o",
         AddressReading::Password},
        {"a password as a parameter kept", "postgresql://verein/o?password=geheim",
         AddressReading::Password},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.fault);
        ServerAddress a;
        ASSERT_EQ(readArchiveAddress(QString::fromUtf8(c.text), a), c.reading);
        if (c.reading != AddressReading::Server) {
            continue;
        }
        EXPECT_EQ(a.original, QString::fromUtf8(c.text));
        EXPECT_EQ(a.user, QString::fromUtf8(c.user));
        EXPECT_EQ(a.host, QString::fromUtf8(c.host));
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.database, QString::fromUtf8(c.database));
        EXPECT_EQ(a.options.join(QLatin1Char(';')), QString::fromUtf8(c.options));
    }
}

}  // namespace
