// SPDX-License-Identifier: MIT
// durfkapitaal-host on a real X server of its own (Xvfb, 1280 x 1024), bare and under a window
// manager (openbox): the module's window stands at the host's anchor with the outer size it was
// given, frame included, and comes back there after the manager moves it. What the window
// system did is read from the X server itself, not from the program.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;
const QString ModuleTitle = QStringLiteral("Verliezen op beleggingen in durfkapitaal");

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}

// A client of the test's X server: finds the module's window and does to it what a user
// and a window manager would.
class XClient {
public:
    explicit XClient(const QByteArray &display) : c_(xcb_connect(display.constData(), nullptr))
    {
        if (!xcb_connection_has_error(c_))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XClient() { xcb_disconnect(c_); }
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool connected() const { return root_ != XCB_NONE; }

    xcb_atom_t atom(const char *name)
    {
        auto r = reply(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr));
        return r ? r->atom : XCB_NONE;
    }

    // A window manager announces itself on the root window.
    bool managerRunning() { return !property(root_, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty(); }

    // Where the free area of the screen starts, as the manager announces it.
    QPoint workAreaCorner()
    {
        const QByteArray area = property(root_, atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL);
        if (area.size() < int(2 * sizeof(uint32_t)))
            return {};
        const auto *values = reinterpret_cast<const uint32_t *>(area.constData());
        return QPoint(int(values[0]), int(values[1]));
    }

    // The mapped window with this title, or none.
    xcb_window_t findViewable(const QString &title) { return find(root_, title); }

    // The window's outer rectangle on the screen: the manager's frame when it has one.
    QRect outerRect(xcb_window_t window)
    {
        const xcb_window_t top = topLevel(window);
        auto g = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, top), nullptr));
        if (!g)
            return {};
        const int border = g->border_width;
        return QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border);
    }

    // Follows every change of the window's outer rectangle from now on.
    void watch(xcb_window_t window)
    {
        watched_ = topLevel(window);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, watched_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }

    // The positions the watched window was moved to, as the server reported them.
    const std::vector<QPoint> &positions()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
                const auto *n = reinterpret_cast<xcb_configure_notify_event_t *>(e);
                if (n->window == watched_ && (positions_.empty() || positions_.back() != QPoint(n->x, n->y)))
                    positions_.emplace_back(n->x, n->y);
            }
            std::free(e);
        }
        return positions_;
    }

    // As a user drags the window: the manager moves its frame; bare, the window itself moves.
    void moveAsUser(xcb_window_t window, QPoint to, bool managed)
    {
        if (managed) {
            // North-west gravity, x and y given, from a user's tool (source 2).
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = window;
            m.type = atom("_NET_MOVERESIZE_WINDOW");
            m.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
            m.data.data32[1] = uint32_t(to.x());
            m.data.data32[2] = uint32_t(to.y());
            xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&m));
        } else {
            const int32_t values[] = {to.x(), to.y()};
            xcb_configure_window(c_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        }
        xcb_flush(c_);
    }

    // The title bar's close button.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = atom("WM_PROTOCOLS");
        m.data.data32[0] = atom("WM_DELETE_WINDOW");
        m.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
        xcb_flush(c_);
    }

private:
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto r = reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, name, type, 0, 1024), nullptr));
        if (!r || r->type == XCB_NONE)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())), xcb_get_property_value_length(r.get()));
    }

    xcb_window_t find(xcb_window_t under, const QString &title)
    {
        auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, under), nullptr));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            auto a = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
            if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            if (QString::fromUtf8(property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"))) == title)
                return w;
            if (const xcb_window_t inner = find(w, title))
                return inner;
        }
        return XCB_NONE;
    }

    xcb_window_t topLevel(xcb_window_t window)
    {
        for (;;) {
            auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
            if (!tree || tree->parent == root_ || tree->parent == XCB_NONE)
                return window;
            window = tree->parent;
        }
    }

    xcb_connection_t *c_;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t watched_ = XCB_NONE;
    std::vector<QPoint> positions_;
};

struct ScreenCase {
    const char *name;
    bool windowManager;
    QPoint freeCorner;           // where the manager's free area starts: room kept for panels
    std::optional<QSize> stored; // the registry's Width and Height; none: no window key at all
    QSize outer;                 // what the window must measure, frame included
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostScreen : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        startServer();
    }

    void TearDown() override
    {
        for (QProcess *p : {&host_, &manager_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    // Xvfb picks a free display itself and says which; the test fails, never skips, when it
    // or the manager cannot be started: scripts/setup installs both.
    void startServer()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ScreenWidth).arg(ScreenHeight),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(server_.waitForStarted(10000)) << "Xvfb did not start: " << server_.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, 10000));
        const QByteArray number = server_.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb gave no display: " << server_.readAllStandardError().toStdString();
        display_ = ":" + number;
        x_ = std::make_unique<XClient>(display_);
        ASSERT_TRUE(x_->connected()) << "cannot connect to Xvfb on " << display_.toStdString();

        if (!GetParam().windowManager)
            return;
        QProcessEnvironment env = environment();
        manager_.setProcessEnvironment(env);
        const QString config = home_.filePath(QStringLiteral("openbox.xml"));
        writeManagerConfig(config, GetParam().freeCorner);
        manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
        ASSERT_TRUE(manager_.waitForStarted(10000)) << "openbox did not start: " << manager_.errorString().toStdString();
        const auto ready = [&] { return x_->managerRunning() && x_->workAreaCorner() == GetParam().freeCorner; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return ready() || manager_.state() == QProcess::NotRunning; }, 10000));
        ASSERT_TRUE(ready()) << "openbox did not take the screen: " << manager_.readAllStandardError().toStdString();
    }

    // Everything else as the manager has it by default.
    static void writeManagerConfig(const QString &file, QPoint freeCorner)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                               "<margins><top>%1</top><bottom>0</bottom><left>%2</left><right>0</right></margins>\n"
                               "</openbox_config>\n")
                    .arg(freeCorner.y())
                    .arg(freeCorner.x())
                    .toUtf8());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("OVIX_ALIASES"));
        env.remove(QStringLiteral("DURF_HOST_AUTOCLOSE_MS"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("OVIX_REGISTRY"), home_.filePath(QStringLiteral("user.reg")));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Qt's glib event loop on xcb now and then sleeps through an X event that comes
        // alone; on a desktop the next one wakes it, here nothing else would.
        env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        return env;
    }

    void writeRegistry(const std::optional<QSize> &size)
    {
        QFile f(home_.filePath(QStringLiteral("user.reg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "REGEDIT4\n";
        if (size) {
            // Left and Top are stored too; the host's anchor overrides them.
            text += QStringLiteral("[HKEY_CURRENT_USER\\Software\\Ovix\\T2011\\WindowInfo]\n"
                                   "\"Left\"=dword:%1\n\"Top\"=dword:%2\n\"Width\"=dword:%3\n\"Height\"=dword:%4\n")
                        .arg(300, 8, 16, QLatin1Char('0'))
                        .arg(200, 8, 16, QLatin1Char('0'))
                        .arg(size->width(), 8, 16, QLatin1Char('0'))
                        .arg(size->height(), 8, 16, QLatin1Char('0'))
                        .toLatin1();
        }
        f.write(text);
    }

    QTemporaryDir home_;
    QProcess server_;
    QProcess manager_;
    QProcess host_;
    QByteArray display_;
    std::unique_ptr<XClient> x_;
};

} // namespace

TEST_P(HostScreen, TheModuleKeepsItsOuterSizeAndItsAnchor)
{
    const ScreenCase c = GetParam();
    writeRegistry(c.stored);
    host_.setProcessEnvironment(environment());
    // With no configuration the host works on its demo alias, whose taxpayer 1 it adds.
    host_.start(QStringLiteral(DURF_HOST_PATH), {QStringLiteral("--client-id"), QStringLiteral("1"), QStringLiteral("--once")});
    ASSERT_TRUE(host_.waitForStarted(10000));

    // Unattended the host anchors the module at the top-left of the screen's free area.
    const QRect wanted(c.freeCorner, c.outer);
    xcb_window_t window = XCB_NONE;
    const bool settled = QTest::qWaitFor(
        [&] {
            window = x_->findViewable(ModuleTitle);
            return (window != XCB_NONE && x_->outerRect(window) == wanted) || host_.state() == QProcess::NotRunning;
        },
        15000);
    ASSERT_NE(window, XCB_NONE) << "the module's window was never shown: " << host_.readAllStandardError().toStdString();
    ASSERT_TRUE(settled) << "the window stands at " << x_->outerRect(window).x() << "," << x_->outerRect(window).y()
                         << " and measures " << x_->outerRect(window).width() << " x " << x_->outerRect(window).height();

    x_->watch(window);
    const QPoint away(300, 200);
    x_->moveAsUser(window, away, c.windowManager);
    const bool back = QTest::qWaitFor(
        [&] {
            const std::vector<QPoint> &moves = x_->positions();
            return moves.size() >= 2 && moves.front() == away && x_->outerRect(window) == wanted;
        },
        10000);
    QString moves;
    for (const QPoint &p : x_->positions())
        moves += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
    EXPECT_TRUE(back) << "after the move the window stands at " << x_->outerRect(window).x() << ","
                      << x_->outerRect(window).y() << " and measures " << x_->outerRect(window).width() << " x "
                      << x_->outerRect(window).height() << "; it went to" << moves.toStdString();

    x_->close(window);
    ASSERT_TRUE(host_.waitForFinished(15000)) << "the host did not end after the module's window was closed";
    EXPECT_EQ(host_.exitCode(), 0) << host_.readAllStandardError().toStdString();
    EXPECT_TRUE(host_.readAllStandardOutput().contains("result=1\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HostScreen,
    ::testing::Values(ScreenCase{"BareStored", false, {}, QSize(800, 600), QSize(800, 600)},
                      // A panel's room at the top and the left: the frame's corner, not the
                      // client area's, stands at the anchor.
                      ScreenCase{"ManagedStored", true, QPoint(20, 30), QSize(800, 600), QSize(800, 600)},
                      // The default is the screen's size; it fits when the whole screen is free.
                      ScreenCase{"BareDefault", false, {}, std::nullopt, QSize(ScreenWidth, ScreenHeight)},
                      ScreenCase{"ManagedDefault", true, {}, std::nullopt, QSize(ScreenWidth, ScreenHeight)}),
    [](const ::testing::TestParamInfo<ScreenCase> &info) { return std::string(info.param.name); });
