"""Opens each page given in headless Chromium RUNS times (a fresh tab each time, the pages
taken in turn) and prints, per page, the best time from the start of navigation to the end
of its load event and to its first contentful paint, in milliseconds:
    overview_page_open.py RUNS PAGE...
One line per page: "<page> load <ms> paint <ms>"."""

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
            # Wait for a frame after the load so that the first paint is recorded.
            driver.execute_async_script(
                "var done=arguments[0];requestAnimationFrame(function(){setTimeout(done,0);});")
            load, paint = driver.execute_script(
                "var n=performance.getEntriesByType('navigation')[0];"
                "var p=performance.getEntriesByName('first-contentful-paint')[0];"
                "return [n.loadEventEnd-n.startTime, p?p.startTime:-1];")
            best[page][0] = min(best[page][0], load)
            best[page][1] = min(best[page][1], paint)
finally:
    driver.quit()
for page in pages:
    print("%s load %.1f paint %.1f" % (page, best[page][0], best[page][1]))
