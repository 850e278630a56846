#!/usr/bin/env python3
"""Drives the control page in headless Chromium, as an owner would.

Usage: control_page_browser.py PORT USER PASSWORD
Opens http://127.0.0.1:PORT/ with the credentials, unticks "Transmitter
Enabled", submits, and checks that the answer says "Transmitter disabled."
with the box unticked. Exits 0 when it did, 1 when the page was wrong, and
77 (with the reason on stderr) when no browser can be started here.
"""
import base64
import shutil
import sys
import tempfile

SKIP = 77


def skip(why):
    print("no browser: " + why, file=sys.stderr)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as e:
    skip("python3-selenium is missing (%s)" % e)

port, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
driver_path = shutil.which("chromedriver")
browser_path = shutil.which("chromium") or shutil.which("chromium-browser")
if not driver_path or not browser_path:
    skip("chromium or chromium-driver is not installed")

profile = tempfile.mkdtemp(prefix="bw-browser-")
options = webdriver.ChromeOptions()
options.binary_location = browser_path
for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-dev-shm-usage", "--no-first-run",
                 "--user-data-dir=" + profile):
    options.add_argument(argument)
try:
    driver = webdriver.Chrome(service=Service(driver_path), options=options)
except Exception as e:  # the driver's own reasons are many
    shutil.rmtree(profile, ignore_errors=True)
    skip("chromium does not start: %s" % str(e).splitlines()[0])

failed = []
try:
    driver.set_page_load_timeout(90)
    # The credentials go with every request of the page, the form's too.
    token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                           {"headers": {"Authorization": "Basic " + token}})
    driver.get("http://127.0.0.1:%s/" % port)
    if "Bellwarden - Control Link Menu" not in driver.title:
        failed.append("title is %r" % driver.title)
    box = driver.find_element(By.NAME, "TX")
    if not box.is_selected():
        failed.append("Transmitter Enabled was not ticked at first")
    box.click()
    driver.find_element(By.CSS_SELECTOR, "input[type=submit]").click()
    WebDriverWait(driver, 90).until(
        expected_conditions.text_to_be_present_in_element(
            (By.TAG_NAME, "body"), "Transmitter disabled."))
    if driver.find_element(By.NAME, "TX").is_selected():
        failed.append("Transmitter Enabled is still ticked after the submit")
except Exception as e:
    failed.append("%s: %s" % (type(e).__name__, str(e).splitlines()[0]))
finally:
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)

for f in failed:
    print("FAIL: " + f, file=sys.stderr)
sys.exit(1 if failed else 0)
