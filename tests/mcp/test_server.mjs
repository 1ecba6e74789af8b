// Starts mcp-test-server on an ephemeral 127.0.0.1 port and reads the port it prints.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';

export async function startTestServer(program) {
  if (!program) {
    throw new Error('MCP_TEST_SERVER names no program');
  }
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const [first] = await Promise.race([
    once(lines, 'line'),
    once(child, 'exit').then(([code]) => {
      throw new Error(`mcp-test-server ended with ${code} before it printed its port`);
    }),
  ]);
  const port = Number(first);
  return {
    port,
    url: `http://127.0.0.1:${port}/mcp`,
    // Lets the held "wait" calls answer.
    release() {
      child.stdin.write('release\n');
    },
    async stop() {
      const exited = once(child, 'exit');
      child.stdin.end();
      const [code] = await exited;
      if (code !== 0) {
        throw new Error(`mcp-test-server ended with ${code}`);
      }
    },
  };
}
