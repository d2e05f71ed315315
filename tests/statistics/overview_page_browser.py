"""Opens a report page of the network overview in headless Chromium and checks what a
reader sees: the rows, sorting by a heading, the filters, hostile names shown as text, no
error in the console, and the table with scripts off. Argument 1: the page; argument 2:
JSON with "names" (the first column in the page's order), "under" (rows of that verdict),
"histories" (groups with a history chart) and "search" (a part of some names). Prints what failed and exits 1, or prints "ok"."""

import json
import os
import sys
import tempfile

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

page = "file://" + os.path.abspath(sys.argv[1])
facts = json.loads(sys.argv[2])
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def browser(scripts):
    options = webdriver.ChromeOptions()
    for argument in ["--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp()]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if not scripts:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2})
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def rows(driver):
    return driver.find_elements(By.CSS_SELECTOR, "#groups tbody tr")


def shown_names(driver):
    return [r.find_elements(By.TAG_NAME, "td")[0].text for r in rows(driver) if r.is_displayed()]


driver = browser(True)
try:
    driver.get(page)
    names = facts["names"]
    check([r.find_elements(By.TAG_NAME, "td")[0].text for r in rows(driver)] == names,
          "one row per group, in the page's order")
    check(driver.execute_script("return typeof window.p") == "undefined",
          "a hostile name ran as markup")
    try:
        driver.switch_to.alert
        failures.append("an alert opened")
    except NoAlertPresentException:
        pass

    # A numeric heading: ascending, then descending, rows without a value last.
    heads = driver.find_elements(By.CSS_SELECTOR, "#groups thead th")
    load = [h for h in heads if h.text.startswith("Нагрузка в ЧНН")][0]
    column = heads.index(load)

    def keys():
        # A number sorts by its text (with a decimal comma where the page has one).
        values = []
        for r in rows(driver):
            cell = r.find_elements(By.TAG_NAME, "td")[column]
            key = cell.get_attribute("data-sort")
            if key is None:
                key = cell.text.replace(" ", "").replace(",", ".")
            values.append(float(key) if key else None)
        return values

    for clicks, descending in ((1, False), (1, True)):
        load.click()
        got = keys()
        present = [k for k in got if k is not None]
        check(len(set(present)) > 2 and present == sorted(present, reverse=descending),
              "sorted %s" % ("down" if descending else "up"))
        check(all(k is None for k in got[len(present):]), "rows without a value last")
        check(sorted(shown_names(driver)) == sorted(names), "sorting keeps every row")
    check(load.get_attribute("aria-sort") == "descending", "the heading tells the order")

    # The day the circuits run out sorts by its date, not by its words.
    heads = driver.find_elements(By.CSS_SELECTOR, "#groups thead th")
    runs_out = [h for h in heads if h.text.startswith("Линий не хватит")][0]
    runs_out.click()
    cells = [r.find_elements(By.TAG_NAME, "td")[heads.index(runs_out)] for r in rows(driver)]
    dated = [float(c.get_attribute("data-sort")) for c in cells if c.get_attribute("data-sort")]
    check(len(set(dated)) > 2 and dated == sorted(dated), "the exhaustion column sorts up")
    check(sorted(shown_names(driver)) == sorted(names), "sorting by exhaustion keeps every row")

    Select(driver.find_element(By.ID, "verdict")).select_by_value("under")
    visible = [r for r in rows(driver) if r.is_displayed()]
    check(len(visible) == facts["under"], "the verdict filter shows its rows")
    check(all(r.get_attribute("data-verdict") == "under" for r in visible),
          "the verdict filter hides the others")
    check(driver.find_element(By.ID, "shown").text == str(facts["under"]), "the shown count")
    Select(driver.find_element(By.ID, "verdict")).select_by_value("")
    driver.find_element(By.ID, "search").send_keys(facts["search"])
    wanted = sorted(n for n in names if facts["search"].lower() in n.lower())
    check(sorted(shown_names(driver)) == wanted, "the search shows the names that hold it")

    # The groups' sections are put in place once the page is open; a row's link leads to
    # its section; every group's pictures are drawn once scrolled to.
    WebDriverWait(driver, 30).until(
        lambda d: len(d.find_elements(By.CSS_SELECTOR, "section")) == len(names))
    link = [a for a in driver.find_elements(By.CSS_SELECTOR, "#groups tbody tr a")
            if a.is_displayed()][-1]
    target = link.get_attribute("href").split("#")[1]
    link.click()
    check(driver.execute_script("return location.hash") == "#" + target, "a row leads on")
    check(driver.find_element(By.ID, target).find_element(By.TAG_NAME, "h2").text == link.text,
          "to its own section")
    images = driver.find_elements(By.CSS_SELECTOR, "section img")
    check(len(images) == 2 * len(names) + facts["histories"],
          "two pictures per group, and the history of those that have one")
    for image in images:
        driver.execute_script("arguments[0].scrollIntoView()", image)
        drawn = driver.execute_async_script(
            "var i=arguments[0],done=arguments[1];"
            "if(i.complete){done(i.naturalWidth>0);return;}"
            "i.onload=function(){done(i.naturalWidth>0)};i.onerror=function(){done(false)};",
            image)
        check(drawn, "a picture is drawn: " + image.get_attribute("alt"))

    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    check(not errors, "console errors: %s" % errors)
finally:
    driver.quit()

quiet = browser(False)
try:
    quiet.get(page)
    check(len([r for r in rows(quiet) if r.is_displayed()]) == len(facts["names"]),
          "without scripts every row shows")
    check(not quiet.find_element(By.ID, "controls").is_displayed(),
          "without scripts the controls that need them are hidden")
    check(len(quiet.find_elements(By.CSS_SELECTOR, "section")) == len(facts["names"]),
          "without scripts every group's section is there")
finally:
    quiet.quit()

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
