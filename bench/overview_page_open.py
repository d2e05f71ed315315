"""Opens each page given in headless Chromium RUNS times (the pages taken in turn) and
prints, per page, the best time from the start of navigation to the end of its load event
and to the second frame drawn after it (what the reader sees first, laid out and painted),
in milliseconds:
    overview_page_open.py RUNS PAGE...
One line per page: "<page> load <ms> shown <ms>"."""

import os
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

runs = int(sys.argv[1])
pages = sys.argv[2:]
options = webdriver.ChromeOptions()
for argument in ["--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(),
                 "--window-size=1280,1024"]:
    options.add_argument(argument)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
best = {page: [1e300, 1e300] for page in pages}
try:
    for _ in range(runs):
        for page in pages:
            driver.get("about:blank")
            driver.get("file://" + os.path.abspath(page))
            shown = driver.execute_async_script(
                "var done=arguments[0];requestAnimationFrame(function(){"
                "requestAnimationFrame(function(){done(performance.now());});});")
            load = driver.execute_script(
                "var n=performance.getEntriesByType('navigation')[0];"
                "return n.loadEventEnd-n.startTime;")
            paint = shown
            best[page][0] = min(best[page][0], load)
            best[page][1] = min(best[page][1], paint)
finally:
    driver.quit()
for page in pages:
    print("%s load %.1f shown %.1f" % (page, best[page][0], best[page][1]))
