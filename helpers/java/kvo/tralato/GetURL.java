/* Prints the contents of a URL on standard output.
   Usage: java kvo.tralato.GetURL URL
   Exit status 0 when the whole document was fetched, 2 when the server
   did not answer in time, 1 on any other failure.  The document is kept
   until it is complete, so a failed fetch writes nothing.  */

package kvo.tralato;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.SocketTimeoutException;
import java.net.URL;
import java.net.URLConnection;

public class GetURL {
  private static final int TIMEOUT_MILLIS = 30 * 1000;

  public static void main(String[] args) {
    if (args.length != 1) {
      System.err.println("usage: GetURL URL");
      System.exit(1);
    }
    ByteArrayOutputStream document = new ByteArrayOutputStream();
    try {
      URLConnection connection = new URL(args[0]).openConnection();
      connection.setConnectTimeout(TIMEOUT_MILLIS);
      connection.setReadTimeout(TIMEOUT_MILLIS);
      long deadline = System.currentTimeMillis() + 2L * TIMEOUT_MILLIS;
      try (InputStream in = connection.getInputStream()) {
        byte[] buf = new byte[8192];
        for (int n; (n = in.read(buf)) >= 0;) {
          document.write(buf, 0, n);
          if (System.currentTimeMillis() > deadline)
            throw new SocketTimeoutException("document not complete in time");
        }
      }
    } catch (SocketTimeoutException e) {
      System.exit(2);
    } catch (IOException | IllegalArgumentException e) {
      System.err.println("GetURL: " + e.getMessage());
      System.exit(1);
    }
    System.out.write(document.toByteArray(), 0, document.size());
    System.out.flush();
    System.exit(System.out.checkError() ? 1 : 0);
  }
}
