"""What a screen reader hears of the desktop program, asked through AT-SPI as
a screen reader asks: the role and the name of every control of the
parameter window, the names heard walking it with Tab, a picture started
through the start button's action, the render window's progress as a value
and how often its name changes while it draws.

Run by screen_reader.sh inside a virtual screen and a session bus of its own:
    screen_reader_test.py TESSARO ja|en
Exits 0 when everything holds, 1 with the faults listed, 77 when the
accessibility bus cannot be reached (the test is then skipped).
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TESSARO, LANGUAGE = sys.argv[1], sys.argv[2]
JAPANESE = LANGUAGE == "ja"


def texts(japanese, english):
    return japanese if JAPANESE else english


# Every control of the parameter window, in its Tab order: role, name.
EXPECTED_TAB_ORDER = [
    ("combo box", texts("描画クオリティ", "Quality")),
    ("combo box", texts("描画サイズ", "Size")),
    ("push button", texts("番号作成≫", "New no. ≫")),
    ("combo box", texts("データ番号", "Data number")),
    ("push button", texts("描画開始", "Start")),
    ("push button", texts("ﾚﾎﾟｰﾄ", "Report")),
    ("check box", texts("自動的に 10 ﾌｧｲﾙ作成・ﾃﾞｽｸﾄｯﾌﾟへ保存する。", "Draw 10 pictures, save each to desktop.")),
    ("check box", texts("地面", "Ground")),
    ("check box", texts("球体", "Balls")),
    ("check box", texts("立方体", "Boxes")),
    ("combo box", texts("視点の位置 X", "Eye position X")),
    ("combo box", texts("視点の位置 Y", "Eye position Y")),
    ("combo box", texts("視点の位置 Z", "Eye position Z")),
    ("combo box", texts("ズーム", "Zoom")),
    ("push button", texts("描画中に変更", "Change now")),
    ("combo box", texts("オブジェクトの数", "Object count")),
    ("combo box", texts("色と明るさ R", "Colour levels R")),
    ("combo box", texts("色と明るさ G", "Colour levels G")),
    ("combo box", texts("色と明るさ B", "Colour levels B")),
    ("combo box", texts("ばらつき X", "Spread X")),
    ("combo box", texts("ばらつき Y", "Spread Y")),
    ("combo box", texts("ばらつき Z", "Spread Z")),
    ("combo box", texts("環境光", "Ambient")),
    ("combo box", texts("拡散", "Diffuse")),
    ("combo box", texts("鏡係数", "Mirror")),
    ("combo box", texts("表面反射", "Gloss")),
    ("combo box", texts("鏡面度", "Sharpness")),
]
# Controls Tab does not reach (the save button is disabled at start), and
# those that are no control but are read.
OTHERS = [
    ("push button", texts("ﾃﾞｽｸﾄｯﾌﾟ保存", "Save")),
    ("text", texts("データ番号", "Data number")),
    ("filler", texts("プレビュー", "Preview")),
]
TITLE = "Tessaro Ver1.0"
FINISHED = texts("描画終了！", "Done!")

faults = []


def fault(text):
    faults.append(text)
    print("FAULT:", text, flush=True)


def children(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def pump(seconds):
    """Lets the events of the bus arrive for a while."""
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while time.time() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        pump(0.1)
    fault("timed out waiting for " + what)
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == "Tessaro":
            return app
    return None


def frame_named(app, predicate):
    for window in children(app):
        if window.getRoleName() == "frame" and predicate(window.name):
            return window
    return None


def focused(window):
    for acc in walk(window):
        if acc.getState().contains(pyatspi.STATE_FOCUSED):
            return acc
    return None


def main():
    home = tempfile.mkdtemp()
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"),
               HOME=home, LANGUAGE=LANGUAGE)
    env.pop("QT_QPA_PLATFORM", None)
    program = subprocess.Popen([TESSARO, "--lang", LANGUAGE], env=env)
    try:
        app = wait_for(application, 30, "the program on the accessibility bus")
        if app is None:
            return 77
        dialog = wait_for(lambda: frame_named(app, lambda name: name == TITLE), 10, "the parameter window")
        if dialog is None:
            return 1
        check_controls(dialog)
        check_tab_order(dialog)
        check_drawing(app, dialog)
    finally:
        program.terminate()
        program.wait(10)
    return 1 if faults else 0


def check_controls(dialog):
    present = [(acc.getRoleName(), acc.name) for acc in walk(dialog)]
    for role, name in EXPECTED_TAB_ORDER + OTHERS:
        if (role, name) not in present:
            fault("no %s named %r" % (role, name))
    # No list is named by its value, as Qt names a list by itself.
    for acc in walk(dialog):
        if acc.getRoleName() == "combo box" and acc.name.strip().lstrip("-").split(":")[0].isdigit():
            fault("a list named by its value: %r" % acc.name)
    # A list with a label beside it is labelled by it, which a screen reader
    # may read as well; the data number, and the second and third lists of
    # the lighting rows, have none.
    unlabelled = [texts(j, e) for j, e in (("データ番号", "Data number"), ("拡散", "Diffuse"), ("鏡係数", "Mirror"),
                                          ("鏡面度", "Sharpness"))]
    for acc in walk(dialog):
        if acc.getRoleName() != "combo box" or acc.name in unlabelled:
            continue
        if pyatspi.RELATION_LABELLED_BY not in [r.getRelationType() for r in acc.getRelationSet()]:
            fault("%r has no label relation" % acc.name)


def check_tab_order(dialog):
    first = [acc for acc in walk(dialog) if acc.name == EXPECTED_TAB_ORDER[0][1]][0]
    # Asked again each second: a window the window manager has not
    # activated takes the request but shows no focus, so from the second
    # try on the window is activated as a click on it would.
    tries = []
    def grab():
        if tries:
            subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(TITLE), "windowactivate"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tries.append(1)
        first.queryComponent().grabFocus()
        pump(1)
        return focused(dialog) is not None
    wait_for(grab, 15, "the focus in the parameter window")
    heard = []
    for _ in EXPECTED_TAB_ORDER:
        acc = focused(dialog)
        heard.append((acc.getRoleName(), acc.name) if acc else ("nothing", ""))
        # What a listener hears at each stop, for the test's log.
        print("Tab stop %d: %s, %s" % (len(heard) - 1, heard[-1][1], heard[-1][0]), flush=True)
        pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
        pump(0.2)
    if heard != EXPECTED_TAB_ORDER:
        for i, (got, want) in enumerate(zip(heard, EXPECTED_TAB_ORDER)):
            if got != want:
                fault("Tab stop %d: heard %r, expected %r" % (i, got, want))


def check_drawing(app, dialog):
    names = []
    pyatspi.Registry.registerEventListener(lambda e: names.append(e.source_name),
                                           "object:property-change:accessible-name")
    start = [acc for acc in walk(dialog) if acc.getRoleName() == "push button"
             and acc.name == texts("描画開始", "Start")][0]
    action = start.queryAction()
    index = [action.getName(i) for i in range(action.nActions)].index("Press")
    began = time.time()
    action.doAction(index)
    wait_for(lambda: dialog.name.startswith(FINISHED), 120, "the picture to finish")
    seconds = time.time() - began
    render = frame_named(app, lambda name: name.startswith("Tessaro ") and name != TITLE)
    if render is None:
        fault("no render window frame")
        return
    value = render.queryValue()
    if value.currentValue != 100 or value.maximumValue != 100:
        fault("the render window's progress is %r of %r" % (value.currentValue, value.maximumValue))
    pump(1)
    rendered = [n for n in names if n and n.startswith("Tessaro ") and n != TITLE]
    print("render window: %d name changes in %.1f s, progress %r" % (len(rendered), seconds, value.currentValue),
          flush=True)
    if len(rendered) > 4 * seconds + 4:
        fault("%d name changes of the render window in %.1f s" % (len(rendered), seconds))


if __name__ == "__main__":
    sys.exit(main())
